#pragma once
// Turkish letter case and folding. Every module that compares or changes the case of Turkish text
// goes through here: the dotted and dotless i (İ↔i, I↔ı) break the default Unicode mapping.
#include <string>
#include <string_view>

namespace doravek::text {

char32_t lower_tr(char32_t c);
char32_t upper_tr(char32_t c);
bool is_upper_tr(char32_t c);
bool is_lower_tr(char32_t c);
bool is_letter(char32_t c);
bool is_digit(char32_t c);
// JavaScript's \s: ASCII white space, no-break spaces, the Unicode space separators, line and
// paragraph separators and the byte-order mark.
bool is_space(char32_t c);

std::string to_lower_tr(std::string_view utf8);
std::string to_upper_tr(std::string_view utf8);
// First letter upper case, the rest lower case ("İSTANBUL" → "İstanbul").
std::string capitalize_tr(std::string_view utf8);

// Turkish letters without their marks, after lower-casing: ü→u, ö→o, ş→s, ç→c, ğ→g, â→a, î→i,
// û→u, ı→i. Other characters pass through.
char32_t strip_turkish_mark(char32_t lower_case_letter);

// The folding used across the system to compare names and words: trim, Turkish lower case, marks
// stripped as above, runs of white space to one blank.
std::string fold(std::string_view utf8);

std::string_view trim(std::string_view utf8);

}  // namespace doravek::text
