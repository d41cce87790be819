#pragma once
// The connector key and the addresses built from it. The key is made in the interface from random
// bytes the caller draws (the engine has no randomness): a five-character product prefix, four
// lower-case letters and "_", then the 20 bytes as 40 lower-case hex digits. Only its digest and
// its display prefix are ever stored.
#include <string>
#include <string_view>

#include "doravek/result.hpp"

namespace doravek::connectors {

inline constexpr std::size_t key_random_bytes = 20;

// Four lower-case ASCII letters followed by "_".
bool is_product_prefix(std::string_view prefix);

// The key for `random` (exactly key_random_bytes bytes) under `prefix`; a bad prefix or byte count
// is an error, never a shorter key.
result<std::string> make_key(std::string_view prefix, std::string_view random);

// Whether `key` has the form make_key gives for `prefix`.
bool is_key(std::string_view key, std::string_view prefix);

// What the key list shows of a key: its first 12 characters and "…".
std::string display_prefix(std::string_view key);

// The web origin followed by "/mcp" (a trailing "/" of the origin is not doubled).
std::string connector_address(std::string_view web_origin);

// The address with "?key=" and the key.
std::string keyed_url(std::string_view address, std::string_view key);

}  // namespace doravek::connectors
