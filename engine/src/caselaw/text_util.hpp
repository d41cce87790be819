#pragma once
// Small helpers the case-law scanners share: folded code-point text and word tests.
#include <string>
#include <string_view>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::caselaw::detail {

// Turkish lower case with the marks stripped, code point by code point (same length as the input).
inline std::u32string fold32(std::u32string_view s) {
  std::u32string out(s.size(), U' ');
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = text::strip_turkish_mark(text::lower_tr(s[i]));
  return out;
}

inline bool word_char(char32_t c) { return text::is_letter(c) || text::is_digit(c); }

// `word` (folded) at `pos` of folded text, not preceded by a letter or digit.
inline bool word_start_at(const std::u32string& folded, std::size_t pos, std::u32string_view word) {
  if (pos > 0 && word_char(folded[pos - 1])) return false;
  return folded.compare(pos, word.size(), word) == 0;
}

inline std::size_t utf16_before(const std::u32string& s, std::size_t pos) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < pos && i < s.size(); ++i) units += text::utf16_units(s[i]);
  return units;
}

inline std::string utf8(std::u32string_view s) { return text::encode_utf8(s); }

}  // namespace doravek::caselaw::detail
