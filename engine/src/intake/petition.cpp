#include "doravek/intake/petition.hpp"

#include "doravek/intake/kinds.hpp"
#include "doravek/intake/text.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {

std::optional<std::string_view> petition_reader(std::string_view name) {
  const auto kind = file_kind_from_name(name);
  if (kind && (*kind == "udf" || *kind == "docx" || *kind == "doc" || *kind == "pdf" || *kind == "text")) return kind;
  return std::nullopt;
}

petition_text clean_petition_text(std::string_view raw) {
  const std::string valid = text::sanitize_utf8(raw);
  // Line breaks to LF and no-break spaces to spaces, then each line loses its trailing blanks.
  std::string unified;
  unified.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const char c = valid[i];
    if (c == '\r') {
      unified += '\n';
      if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
    } else if (c == '\xC2' && i + 1 < valid.size() && valid[i + 1] == '\xA0') {
      unified += ' ';
      ++i;
    } else {
      unified += c;
    }
  }
  std::string lines;
  lines.reserve(unified.size());
  std::size_t start = 0;
  while (true) {
    auto lf = unified.find('\n', start);
    const bool last = lf == std::string::npos;
    if (last) lf = unified.size();
    std::size_t end = lf;
    while (end > start && (unified[end - 1] == ' ' || unified[end - 1] == '\t')) --end;
    lines.append(unified, start, end - start);
    if (last) break;
    lines += '\n';
    start = lf + 1;
  }
  // Four or more line breaks become three.
  std::string squeezed;
  squeezed.reserve(lines.size());
  std::size_t run = 0;
  for (const char c : lines) {
    run = c == '\n' ? run + 1 : 0;
    if (run <= 3) squeezed += c;
  }
  petition_text out{std::string(text::trim(squeezed)), false};
  if (text::utf16_length(out.text) > petition_text_limit) {
    out.text = utf16_prefix(out.text, petition_text_limit);
    out.cut = true;
  }
  return out;
}

bool petition_readable(std::string_view cleaned) {
  std::size_t visible = 0;
  for (std::size_t pos = 0; pos < cleaned.size();) {
    const char32_t c = text::next_code_point(cleaned, pos);
    if (!text::is_space(c)) visible += text::utf16_units(c);
    if (visible >= petition_min_visible) return true;
  }
  return false;
}

std::string petition_title(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
  const std::string_view title = text::trim(stem);
  return title.empty() ? std::string("Dilekçe") : std::string(title);
}

}  // namespace doravek::intake
