#pragma once
// The longest-common-subsequence walk shared by clauses and words. Items are compared as small
// integers (their normalised forms interned), so the table is filled without touching text.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace doravek::comparison::detail {

enum class step : std::uint8_t { eq, del, ins };

// Fills L from the end and walks from (0, 0): equal items advance both; otherwise A[i] is deleted
// when L[i+1][j] ≥ L[i][j+1], else B[j] is inserted. The caller keeps (|a|+1)·(|b|+1) within the
// size it can afford; lengths then fit 16 bits (a subsequence is no longer than √cells).
std::vector<step> align(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Gives each distinct normalised form one number.
class interner {
 public:
  std::uint32_t id(std::string key);

 private:
  std::unordered_map<std::string, std::uint32_t> m_ids;
};

// The text split at white space, empty pieces dropped.
std::vector<std::string_view> split_words(std::string_view text);

// One word's normalised form: Turkish lower case (a word holds no white space to collapse).
std::string normalise_word(std::string_view word);

}  // namespace doravek::comparison::detail
