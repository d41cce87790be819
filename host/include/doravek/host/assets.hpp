#pragma once
// The interface's files, each compressed on its own with Brotli at build time and linked into the
// executable. The table is immutable and shared by every thread without locks.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doravek/result.hpp"

namespace doravek::host {

struct embedded_asset {
  std::string_view path;  // absolute URL path, compared exactly: "/index.html"
  std::span<const unsigned char> brotli;
};

struct asset_table {
  std::span<const embedded_asset> assets;        // sorted by path
  std::span<const std::string_view> script_hashes;  // 'sha256-…' sources for script-src

  const embedded_asset* find(std::string_view path) const;
};

// The generated table of the built interface, and the bridge script the window injects (its hash is
// the first of the table's script hashes).
const asset_table& embedded_assets();
std::string_view injected_bridge_script();

// Decompresses one asset; a corrupt stream or one past the cap is an error, never a partial body.
result<std::string> decompress(const embedded_asset& asset, std::size_t cap = std::size_t{1} << 30);
// The first `length` bytes of an asset (fewer when it is shorter), without decoding the rest; none
// when the stream is corrupt that early.
std::optional<std::string> decompress_prefix(const embedded_asset& asset, std::size_t length);

}  // namespace doravek::host
