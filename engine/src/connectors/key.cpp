#include "doravek/connectors/key.hpp"

#include "doravek/text/utf.hpp"

namespace doravek::connectors {

namespace {

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool is_product_prefix(std::string_view prefix) {
  return prefix.size() == 5 && is_lower_letter(prefix[0]) && is_lower_letter(prefix[1]) && is_lower_letter(prefix[2]) &&
         is_lower_letter(prefix[3]) && prefix[4] == '_';
}

result<std::string> make_key(std::string_view prefix, std::string_view random) {
  if (!is_product_prefix(prefix))
    return fail("connectors.bad_prefix", "connectors", "Anahtar öneki dört küçük harf ve alt çizgi olmalı.");
  if (random.size() != key_random_bytes)
    return fail("connectors.bad_random", "connectors", "Anahtar için 20 rastgele bayt gerekli.");
  static constexpr char hex[] = "0123456789abcdef";
  std::string key(prefix);
  for (const char ch : random) {
    const auto b = static_cast<unsigned char>(ch);
    key += hex[b >> 4];
    key += hex[b & 15];
  }
  return key;
}

bool is_key(std::string_view key, std::string_view prefix) {
  if (!is_product_prefix(prefix) || key.size() != prefix.size() + 2 * key_random_bytes) return false;
  if (key.substr(0, prefix.size()) != prefix) return false;
  for (const char c : key.substr(prefix.size()))
    if (!is_lower_hex(c)) return false;
  return true;
}

std::string display_prefix(std::string_view key) { return text::utf16_slice(key, 0, 12) + "…"; }

std::string connector_address(std::string_view web_origin) {
  if (!web_origin.empty() && web_origin.back() == '/') web_origin.remove_suffix(1);
  return std::string(web_origin) + "/mcp";
}

std::string keyed_url(std::string_view address, std::string_view key) {
  return std::string(address) + "?key=" + std::string(key);
}

}  // namespace doravek::connectors
