// Hostile document pairs for the comparison: any bytes, split at the first NUL into the old and the
// new text. It must never crash, and its rows must give back both clause lists in order (equal and
// changed rows carry both sides, removed rows the old one, added rows the new one); every changed
// row's words must give back its two clauses' words, and the merge must keep every word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/comparison/comparison.hpp"

namespace {

using namespace doravek::comparison;

std::size_t word_count(const std::vector<word_item>& words, word_type excluded) {
  std::size_t n = 0;
  for (const auto& w : words) n += w.type != excluded;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string_view old_text = input.substr(0, cut), new_text = cut == input.npos ? "" : input.substr(cut + 1);

  const result compared = compare(old_text, new_text);
  std::vector<std::string> old_side, new_side;
  summary counted;
  for (const row& r : compared.rows) {
    if (r.type != row_type::added) old_side.push_back(r.old_text);
    if (r.type != row_type::removed) new_side.push_back(r.new_text);
    if (r.type == row_type::added) ++counted.added;
    if (r.type == row_type::removed) ++counted.removed;
    if (r.type == row_type::changed) {
      ++counted.changed;
      const auto again = word_diff(r.old_text, r.new_text);
      if (again.old_words != r.old_words || again.new_words != r.new_words) std::abort();
      const auto merged = merge(r.old_words, r.new_words);
      if (merged.size() != r.old_words.size() + word_count(r.new_words, word_type::equal)) std::abort();
    }
  }
  if (old_side != split_clauses(old_text).clauses || new_side != split_clauses(new_text).clauses) std::abort();
  if (counted.added != compared.counts.added || counted.removed != compared.counts.removed ||
      counted.changed != compared.counts.changed)
    std::abort();
  (void)conversation_text(old_text.substr(0, 64), new_text.substr(0, 64), compared);
  return 0;
}
