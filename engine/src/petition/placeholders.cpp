/*
 * Finds bracketed field names such as [AD_SOYAD] in petition text and reports their positions in
 * UTF-16 units. It can also list each distinct name once, in first-seen order, and turn a field
 * name into a lower-case, space-separated name for display. find_placeholders walks the code
 * points once and keeps only the most recent unmatched open bracket.
 */
#include "doravek/petition/placeholders.hpp"

#include "doravek/text/utf.hpp"

namespace doravek::petition {
namespace {

bool is_field_char(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_' || c == U'Ç' || c == U'Ğ' || c == U'İ' ||
         c == U'Ö' || c == U'Ş' || c == U'Ü';
}

}  // namespace

std::vector<placeholder> find_placeholders(std::string_view text) {
  std::vector<placeholder> found;
  std::size_t pos = 0, units = 0;
  // The open bracket seen last, while only field characters have followed it.
  bool open = false;
  std::size_t open_units = 0, open_byte = 0, field_chars = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = text::next_code_point(text, pos);
    // Every open bracket restarts the candidate, so in "[[AD]" only "[AD]" is found.
    if (c == U'[') {
      open = true;
      open_units = units;
      // pos already points past the bracket, so the stored field text excludes it.
      open_byte = pos;
      field_chars = 0;
    } else if (open && c == U']') {
      // At least two field characters are needed, so "[A]" is skipped. For "[AD_SOYAD]" at the
      // start of the text, the result spans units 0 to 10 with field "AD_SOYAD"; the end is one
      // past the closing bracket.
      if (field_chars >= 2)
        found.push_back({open_units, units + 1, std::string(text.substr(open_byte, at - open_byte))});
      open = false;
    } else if (open && !is_field_char(c)) {
      open = false;
    } else if (open) {
      ++field_chars;
    }
    units += text::utf16_units(c);
  }
  return found;
}

std::vector<std::string> distinct_placeholders(std::string_view text) {
  std::vector<std::string> fields;
  for (auto& p : find_placeholders(text)) {
    bool seen = false;
    // A linear search keeps first-seen order; the cost grows with the square of the number of
    // distinct names.
    for (const auto& f : fields) seen = seen || f == p.field;
    if (!seen) fields.push_back(std::move(p.field));
  }
  return fields;
}

std::string shown_name(std::string_view field) {
  std::string out;
  std::size_t pos = 0;
  while (pos < field.size()) {
    char32_t c = text::next_code_point(field, pos);
    // Example: "AD_SOYAD" becomes "ad soyad", and dotted capital İ becomes plain i.
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    else if (c == U'_') c = U' ';
    else if (c == U'Ç') c = U'ç';
    else if (c == U'Ğ') c = U'ğ';
    else if (c == U'İ') c = U'i';
    else if (c == U'Ö') c = U'ö';
    else if (c == U'Ş') c = U'ş';
    else if (c == U'Ü') c = U'ü';
    text::append_utf8(out, c);
  }
  return out;
}

}  // namespace doravek::petition
