#include "doravek/intake/text.hpp"

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {

std::string decode_text_file(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return text::sanitize_utf8(bytes);
}

namespace {

// Where the white space that ends `line` begins (the line holds no line feed).
std::size_t trailing_space_start(std::string_view line) {
  std::size_t pos = 0;
  std::size_t last_content_end = 0;
  while (pos < line.size()) {
    const char32_t c = text::next_code_point(line, pos);
    if (!text::is_space(c)) last_content_end = pos;
  }
  return last_content_end;
}

}  // namespace

std::string normalise(std::string_view raw) {
  const std::string valid = text::sanitize_utf8(raw);
  std::string out;
  out.reserve(valid.size());
  std::size_t pending_breaks = 0;  // line feeds not yet written
  std::size_t start = 0;
  bool any = false;
  while (start <= valid.size()) {
    auto lf = valid.find('\n', start);
    const bool last = lf == std::string::npos;
    if (last) lf = valid.size();
    const std::string_view line = std::string_view(valid).substr(start, lf - start);
    const std::string_view kept = line.substr(0, trailing_space_start(line));
    // Leading white space of the whole text goes: nothing is written before the first content.
    if (!kept.empty()) {
      std::size_t from = 0;
      if (!any) {
        std::size_t pos = 0;
        while (pos < kept.size()) {
          std::size_t next = pos;
          if (!text::is_space(text::next_code_point(kept, next))) break;
          pos = next;
        }
        from = pos;
      }
      if (any) out.append(std::min<std::size_t>(pending_breaks, 2), '\n');
      out.append(kept.substr(from));
      any = true;
      pending_breaks = 0;
    }
    if (last) break;
    if (any) ++pending_breaks;
    start = lf + 1;
  }
  return out;
}

std::string utf16_prefix(std::string_view text, std::size_t units) {
  return std::string(text.substr(0, text::byte_offset_at_utf16(text, units)));
}

cut_text normalise_and_cut(std::string_view raw, std::size_t limit) {
  cut_text out{normalise(raw), false};
  if (text::utf16_length(out.text) > limit) {
    out.text = utf16_prefix(out.text, limit);
    out.truncated = true;
  }
  return out;
}

bool is_blank(std::string_view value) { return text::trim(value).empty(); }

}  // namespace doravek::intake
