#pragma once
// Comparing two versions of a document: clauses aligned by their longest common subsequence,
// reworded clauses paired by word overlap and diffed word by word. Clause and word lengths are
// UTF-16 units; letter case follows Turkish rules (İ equals i, I equals ı, I does not equal i).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::comparison {

inline constexpr std::size_t clause_max_units = 280;
// Clauses taken from each document: the line on which this count is reached is finished...
inline constexpr std::size_t clause_limit = 1'200;
// ...but never beyond this, so that one long line of short sentences cannot grow the clause table
// past about the size the limit intends.
inline constexpr std::size_t clause_ceiling = 1'300;
// Word alignment stays exact while its table fits here (the clause table's 1 200 × 1 200).
inline constexpr std::size_t word_table_cells = 1'440'000;
inline constexpr double pairing_threshold = 0.3;
inline constexpr std::size_t conversation_difference_lines = 200;

enum class word_type { equal, remove, add };
struct word_item {
  word_type type = word_type::equal;
  std::string text;
  bool operator==(const word_item&) const = default;
};

struct word_diff_result {
  std::vector<word_item> old_words;  // equal and remove
  std::vector<word_item> new_words;  // equal and add
  bool capped = false;               // the unmatched middle was too large to align word by word
};

enum class row_type { equal, added, removed, changed };
struct row {
  row_type type = row_type::equal;
  std::string old_text;  // equal, removed, changed
  std::string new_text;  // equal, added, changed
  std::vector<word_item> old_words;  // changed
  std::vector<word_item> new_words;  // changed
};

struct summary {
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
  std::size_t differences() const { return added + removed + changed; }
};

struct clause_list {
  std::vector<std::string> clauses;
  bool truncated = false;  // text was left after the clause limit
};

struct result {
  std::vector<row> rows;
  summary counts;
  std::size_t old_clauses = 0;
  std::size_t new_clauses = 0;
  // Either document went past the clause limit: what follows was not compared, so "no difference"
  // only speaks for the compared part.
  bool truncated = false;
};

// Trimmed, white-space runs to one blank, Turkish lower case.
std::string normalise(std::string_view text);

clause_list split_clauses(std::string_view text);

// Jaccard index of the two sets of normalised words; 0 when either is empty.
double similarity(std::string_view a, std::string_view b);

word_diff_result word_diff(std::string_view old_text, std::string_view new_text);

// One list for inline display: at each change the removed words come before the added ones.
std::vector<word_item> merge(const std::vector<word_item>& old_words, const std::vector<word_item>& new_words);

result compare(std::string_view old_text, std::string_view new_text);

// The stored comparison as it is added to a conversation's context.
std::string conversation_text(std::string_view old_name, std::string_view new_name, const result& compared);

}  // namespace doravek::comparison
