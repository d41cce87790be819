#pragma once
// Start-up rules that need no window: the port probe, the deep-link rule, the forwarded command
// line of a second start, and the external-open allow pattern.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::host {

// Tries each candidate in order on 127.0.0.1 (listen, backlog 128, close at once) and takes the
// first that works; when none does, the first candidate. Main thread, before any service starts.
std::uint16_t choose_port(std::span<const std::uint16_t> candidates);

// A deep link is the only argument after the program path, a URL whose scheme is `scheme`.
std::optional<std::string> deep_link_from_args(std::span<const std::string> args_with_program,
                                               std::string_view scheme);

// "cwd|arg0|arg1…", what a second start forwards to the running copy.
std::string format_forwarded(std::string_view cwd, std::span<const std::string> args_with_program);
struct forwarded_start {
  std::string cwd;
  std::vector<std::string> args;  // program path included
};
forwarded_start parse_forwarded(std::string_view payload);

// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)|(webcal://\w+)).+  with \w Unicode-aware.
bool external_open_allowed(std::string_view url);

}  // namespace doravek::host
