// The text rules for the two file kinds. They run on the user's own files, so they keep everything
// they do not have to change: strings are never mistaken for comments, and TOML lines outside our
// table come back as they were.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/mcp_kurulum.hpp"

namespace doravek::mcp {

std::string strip_json_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '"') {
      out += c;
      ++i;
      while (i < n) {
        const char s = text[i];
        if (s == '\\') {
          out += s;
          if (i + 1 < n) out += text[i + 1];
          i += 2;
          continue;
        }
        out += s;
        ++i;
        if (s == '"') break;
      }
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const std::size_t end = text.find('\n', i + 2);
      i = end == std::string_view::npos ? n : end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string format_json_document(const nlohmann::json& document) {
  // nlohmann::json keeps object members in a std::map, so they come out in byte order of names.
  // Strings of a parsed document are valid UTF-8; replace only guards values built in code.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string toml_basic_string(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", c);
          out += escape;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

namespace {

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Lines split at "\n" with a "\r" before it dropped; a final line break ends the last line rather
// than starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string toml_without_entry(std::string_view text) {
  std::vector<std::string_view> kept;
  bool inside = false;
  for (const std::string_view line : split_lines(text)) {
    const std::string_view trimmed = trim(line);
    if (inside && trimmed.starts_with("[")) inside = false;
    if (!inside && trimmed == "[mcp_servers.doravek]") {
      inside = true;
      continue;
    }
    if (!inside) kept.push_back(line);
  }
  std::string out;
  for (const std::string_view line : kept) {
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace doravek::mcp
