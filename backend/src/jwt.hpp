#pragma once
// HS256 JSON web tokens: the access tokens the gateway issues and the keys it hands out.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doravek/result.hpp"

namespace doravek::backend {

std::string base64url_encode(std::string_view bytes);
// Empty optional-like failure: returns false when the text is not unpadded base64url.
bool base64url_decode(std::string_view text, std::string& out);

std::string jwt_sign(const nlohmann::json& claims, std::string_view secret);

// Checks the signature (HS256 only), the structure and `exp`/`nbf` against `now` (seconds).
// Error codes: "jwt.malformed", "jwt.signature", "jwt.expired".
result<nlohmann::json> jwt_verify(std::string_view token, std::string_view secret, std::int64_t now);

std::string hmac_sha256(std::string_view key, std::string_view message);
std::string sha256_hex(std::string_view data);
std::string random_token(std::size_t bytes);  // base64url of random bytes

}  // namespace doravek::backend
