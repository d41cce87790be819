// The text a second start forwards to the running copy, built and read the same way by the Unix
// and the Win32 receiver: "cwd|arg0|arg1…", UTF-8.
#include "doravek/host/startup.hpp"

namespace doravek::host {

std::string format_forwarded(std::string_view cwd, std::span<const std::string> args) {
  std::string payload(cwd);
  for (const auto& arg : args) payload += "|" + arg;
  return payload;
}

forwarded_start parse_forwarded(std::string_view payload) {
  forwarded_start start;
  std::size_t bar = payload.find('|');
  start.cwd = std::string(payload.substr(0, bar));
  while (bar != std::string_view::npos) {
    std::size_t next = payload.find('|', bar + 1);
    start.args.emplace_back(payload.substr(bar + 1, next == std::string_view::npos ? next : next - bar - 1));
    bar = next;
  }
  return start;
}

}  // namespace doravek::host
