#include <algorithm>
#include <array>
#include <iterator>

#include "doravek/text/utf.hpp"
#include "internal.hpp"

namespace doravek::masking::detail {
namespace {

#include "word_lists.inc"

struct letter_range {
  char32_t first, last;
};
constexpr letter_range letter_ranges[] = {
#include "letter_ranges.inc"
};

void load(std::unordered_set<std::string>& set, std::string_view data) {
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    if (end > start) set.emplace(data.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

namespace {
constexpr latin_letters make_latin_letters() {
  latin_letters table{};
  for (const auto& r : letter_ranges) {
    if (r.first >= 0x250) break;
    for (char32_t c = r.first; c <= r.last && c < 0x250; ++c) table.is[c] = true;
  }
  return table;
}
}  // namespace

constexpr latin_letters latin_letter_table = make_latin_letters();

namespace {
const std::array<char32_t, 0x250> canon_table = [] {
  std::array<char32_t, 0x250> table{};
  for (char32_t c = 0; c < 0x250; ++c) table[c] = text::strip_turkish_mark(text::lower_tr(c));
  table[U'I'] = U'i';
  return table;
}();
}  // namespace
const char32_t* const canon_latin = canon_table.data();

bool is_letter_slow(char32_t c) {
  auto it = std::upper_bound(std::begin(letter_ranges), std::end(letter_ranges), c,
                             [](char32_t value, const letter_range& r) { return value < r.first; });
  return it != std::begin(letter_ranges) && c <= std::prev(it)->last;
}

std::string to_utf8(u32v s) { return text::encode_utf8(s); }

std::string fold32(u32v s) { return text::fold(to_utf8(s)); }

u32 lower32(u32v s) {
  u32 out(s);
  for (auto& c : out) c = text::lower_tr(c);
  return out;
}

const word_lists& lists() {
  static const word_lists instance = [] {
    word_lists l;
    load(l.first_names, first_names_data);
    load(l.surnames, surnames_data);
    load(l.common_surnames, common_surnames_data);
    load(l.ordinary, ordinary_words_data);
    load(l.pair_blockers, pair_blockers_data);
    load(l.stop_words, stop_words_data);
    load(l.institutions, institution_words_data);
    load(l.large_cities, large_cities_data);
    load(l.address_words, address_words_data);
    for (const auto& s : l.common_surnames) l.surnames.insert(s);
    return l;
  }();
  return instance;
}

}  // namespace doravek::masking::detail
