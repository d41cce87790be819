#include "doravek/host/startup.hpp"

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "os/os.hpp"

namespace doravek::host {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Unicode word character: letters, digits, connector punctuation (as in Unicode-aware regexes).
bool is_word(char32_t c) {
  if (c < 0x80) return is_ascii_alpha(static_cast<char>(c)) || (c >= '0' && c <= '9') || c == '_';
  return text::is_letter(c) || (c >= 0x660 && c <= 0x669) || (c >= 0xFF10 && c <= 0xFF19) || c == 0x203F ||
         c == 0x2040;
}

}  // namespace

std::uint16_t choose_port(std::span<const std::uint16_t> candidates) {
  for (std::uint16_t port : candidates)
    if (os::can_listen(port)) return port;
  return candidates.empty() ? 0 : candidates.front();
}

std::optional<std::string> deep_link_from_args(std::span<const std::string> args, std::string_view scheme) {
  if (args.size() != 2) return std::nullopt;
  const std::string& url = args[1];
  // RFC 3986 scheme, then ':'; a URL carries no spaces or control characters.
  std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !is_ascii_alpha(url[0])) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!(is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return std::nullopt;
  }
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  std::string found = url.substr(0, colon);
  for (char& c : found) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (found != scheme) return std::nullopt;
  return url;
}

bool external_open_allowed(std::string_view url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://", "webcal://"}) {
    if (url.substr(0, prefix.size()) != prefix) continue;
    std::size_t pos = prefix.size();
    if (pos >= url.size()) return false;
    char32_t first = text::next_code_point(url, pos);
    // One word character, then at least one more character of any kind.
    return is_word(first) && pos < url.size() && url[pos] != '\n';
  }
  return false;
}

}  // namespace doravek::host
