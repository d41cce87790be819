#pragma once
// The chips of a key in the key list: which assistants connected with it, one chip per assistant
// however many names and versions it reported, newest first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::connectors {

// Milliseconds since 1970-01-01 UTC, as the interface's Date gives them.
using epoch_ms = std::int64_t;

inline constexpr epoch_ms connected_window_ms = 14LL * 24 * 60 * 60 * 1000;

// The label for a client's self-reported name, first matching rule wins; an unknown name is
// shown by its first 24 characters, an empty one as "Asistan".
std::string chip_label(std::string_view client_name);

struct connection_row {
  std::string client_name;
  epoch_ms last_seen;
};

struct chip {
  std::string label;
  epoch_ms last_seen;               // the latest of the group
  std::vector<std::string> names;  // raw names as reported, each once, in row order
  bool connected;                   // seen within the last 14 days, the 14th day included
};

std::vector<chip> chips(const std::vector<connection_row>& rows, epoch_ms now);

}  // namespace doravek::connectors
