#include "signed_url.hpp"

#include "../jwt.hpp"

namespace doravek::backend::storage {

namespace {

std::string url_key(const std::string& gateway_secret) { return hmac_sha256(gateway_secret, "doravek storage signed url v1"); }

}  // namespace

std::string sign_object_url(const signed_object& object, std::int64_t expires_at, const std::string& gateway_secret) {
  return jwt_sign({{"url", object.bucket + "/" + object.name}, {"oid", object.object_id}, {"exp", expires_at}}, url_key(gateway_secret));
}

std::optional<signed_object> verify_object_url(const std::string& token, const std::string& bucket, const std::string& name,
                                               std::int64_t now, const std::string& gateway_secret, std::string& why) {
  auto claims = jwt_verify(token, url_key(gateway_secret), now);
  if (!claims) {
    why = claims.error().code == "jwt.expired" ? "expired" : "invalid";
    return std::nullopt;
  }
  const auto& c = *claims;
  if (!c.contains("exp") || !c.contains("url") || !c["url"].is_string() || !c.contains("oid") || !c["oid"].is_string() ||
      c["url"].get<std::string>() != bucket + "/" + name) {
    why = "invalid";
    return std::nullopt;
  }
  return signed_object{bucket, name, c["oid"].get<std::string>()};
}

std::string attachment_disposition(const std::string& file_name) {
  static const char* hex = "0123456789ABCDEF";
  std::string ascii, encoded;
  for (unsigned char ch : file_name) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                       ch == '-' || ch == '_';
    if (plain) {
      encoded += static_cast<char>(ch);
    } else {
      encoded += '%';
      encoded += hex[ch >> 4];
      encoded += hex[ch & 15];
    }
    // Continuation bytes of one non-ASCII letter give one stand-in in the fallback.
    if (ch < 0x80) ascii += (ch >= 0x20 && ch != '"' && ch != '\\' && ch != 0x7f) ? static_cast<char>(ch) : '_';
    else if ((ch & 0xC0) != 0x80) ascii += '_';
  }
  if (ascii.empty()) ascii = "indirilen";
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace doravek::backend::storage
