/*
 * Implements the two out-of-line helpers declared in json_util.hpp: a UTF-16-bounded prefix and a
 * trim.
 */
#include "json_util.hpp"

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::conversation::detail {

std::string utf16_prefix(std::string_view utf8, std::size_t units) {
  std::size_t pos = 0, counted = 0;
  while (pos < utf8.size()) {
    std::size_t next = pos;
    const char32_t c = text::next_code_point(utf8, next);
    // Stops before any code point that would overrun, so a supplementary character, which takes
    // two units, is dropped whole. E.g. units 3 on "ab" followed by such a character keeps "ab".
    if (counted + text::utf16_units(c) > units) break;
    counted += text::utf16_units(c);
    pos = next;
  }
  return text::sanitize_utf8(utf8.substr(0, pos));
}

std::string trim_js(std::string_view utf8) { return std::string(text::trim(utf8)); }

}  // namespace doravek::conversation::detail
