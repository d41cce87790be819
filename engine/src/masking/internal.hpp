#pragma once
// Shared by the masking sources: character classes over code points and the word lists.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doravek/text/turkish.hpp"

namespace doravek::masking::detail {

using u32 = std::u32string;
using u32v = std::u32string_view;

// Any Unicode letter (general category L), not only the cased ones. The scanners ask this for
// nearly every character, so Latin letters are answered from a table.
bool is_letter_slow(char32_t c);
struct latin_letters {
  bool is[0x250];
};
extern const latin_letters latin_letter_table;
inline bool is_letter(char32_t c) { return c < 0x250 ? latin_letter_table.is[c] : is_letter_slow(c); }
inline bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
inline bool is_alnum(char32_t c) { return is_digit(c) || is_letter(c); }
inline bool is_space(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= 0x09 && c <= 0x0D);
  return text::is_space(c);
}
// Case of the first 0x250 code points, as text::is_upper_tr / is_lower_tr give it: 1 upper, 2 lower.
extern const unsigned char* const case_latin;
inline bool is_upper(char32_t c) { return c < 0x250 ? (case_latin[c] & 1) != 0 : text::is_upper_tr(c); }
inline bool is_lower(char32_t c) { return c < 0x250 ? (case_latin[c] & 2) != 0 : text::is_lower_tr(c); }
inline bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
// One letter as the name patterns compare it: case, Turkish marks and the four i's ignored.
extern const char32_t* const canon_latin;  // canon() of the first 0x250 code points
inline char32_t canon(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? (c == U'I' ? U'i' : c + 32) : c;
  if (c < 0x250) return canon_latin[c];
  return text::strip_turkish_mark(text::lower_tr(c));
}

std::string fold32(u32v s);  // text::fold of a code-point string
// text::encode_utf8 and text::decode_utf8 with a shortcut for the ASCII that most of a text is.
std::string utf8_of(u32v s);
void utf8_into(u32v s, std::string& out);  // into out, reusing its storage
void code_points_of(std::string_view utf8, u32& out);  // into out, reusing its storage
u32 lower32(u32v s);         // Turkish lower case
std::string to_utf8(u32v s);

struct word_lists {
  std::unordered_set<std::string> first_names, surnames, common_surnames, ordinary, pair_blockers,
      stop_words, address_words;
  std::unordered_set<std::string> institutions, large_cities;  // Turkish capitals, UTF-8
};
const word_lists& lists();

}  // namespace doravek::masking::detail
