#pragma once
// Signed download addresses. Their tokens are signed with a key derived from the gateway's secret
// for this one purpose, so a signed-URL token is never an access token, nor an access token a
// signed-URL token; each names one object (its id: a removed or replaced object is refused).
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace doravek::backend::storage {

struct signed_object {
  std::string bucket;
  std::string name;
  std::string object_id;
};

std::string sign_object_url(const signed_object& object, std::int64_t expires_at, const std::string& gateway_secret);

// The object the token grants, when it is genuine, unexpired and for `bucket`/`name`.
// `why` is "expired" or "invalid" on failure.
std::optional<signed_object> verify_object_url(const std::string& token, const std::string& bucket, const std::string& name,
                                               std::int64_t now, const std::string& gateway_secret, std::string& why);

// Content-Disposition for a download under `file_name`: an ASCII fallback and the UTF-8 name
// percent-encoded, so Turkish names arrive whole and quotes or line breaks cannot break the header.
std::string attachment_disposition(const std::string& file_name);

}  // namespace doravek::backend::storage
