#include "doravek/host/bridge/page_key.hpp"

#include <sodium.h>

namespace doravek::host::bridge {

std::string new_page_key() {
  if (sodium_init() < 0) return {};
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

std::string page_key_script(std::string_view key, const std::vector<std::string>& origins) {
  // Origins are plain ASCII URLs of ours and the key is hex: nothing to escape.
  std::string list;
  for (const auto& origin : origins) {
    if (!list.empty()) list += ", ";
    list += '"' + origin + '"';
  }
  return "(function () {\n"
         "  if ([" + list + "].indexOf(window.location.origin) < 0 || window !== window.top) return;\n"
         "  Object.defineProperty(window, \"__doravekKey\", { value: \"" + std::string(key) +
         "\", configurable: true });\n"
         "})();\n";
}

bool take_page_key(nlohmann::json& request, std::string_view key) {
  if (!request.is_object()) return false;
  auto it = request.find("key");
  if (it == request.end()) return false;
  const bool match = !key.empty() && it->is_string() && it->get_ref<const std::string&>().size() == key.size() &&
                     sodium_memcmp(it->get_ref<const std::string&>().data(), key.data(), key.size()) == 0;
  request.erase(it);
  return match;
}

}  // namespace doravek::host::bridge
