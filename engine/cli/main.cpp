// engine-cli: one JSON request per input line, {"command": name, "args": {...}}, one JSON reply per
// output line, {"ok": true, "result": ...} or {"ok": false, "error": {code, message}}.
// `engine-cli --list` prints the command names.
#include <iostream>
#include <stdexcept>

#include "command_table.hpp"
#include "doravek/json_boundary.hpp"

namespace doravek::cli {

std::map<std::string, command_handler>& command_table() {
  static std::map<std::string, command_handler> table;
  return table;
}

command_registrar::command_registrar(const std::string& name, command_handler handler) {
  if (!command_table().emplace(name, std::move(handler)).second)
    throw std::logic_error("engine-cli: command registered twice: " + name);
}

namespace {

json error_reply(const std::string& code, const std::string& message) {
  return {{"ok", false}, {"error", {{"code", code}, {"message", message}}}};
}

// The one place where failures of any kind become a reply; nothing escapes a request.
json answer(const std::string& line) {
  try {
    if (json_nesting_exceeds(line, boundary::max_json_depth)) return error_reply("cli.bad_json", "İstek çok derin iç içe.");
    const json request = json::parse(line);
    const std::string name = request.value("command", "");
    const auto found = command_table().find(name);
    if (found == command_table().end()) return error_reply("cli.unknown_command", "Bilinmeyen komut: " + name);
    auto outcome = found->second(request.value("args", json::object()));
    if (!outcome) return error_reply(outcome.error().code, outcome.error().message);
    return {{"ok", true}, {"result", std::move(*outcome)}};
  } catch (const json::exception& e) {
    return error_reply("cli.bad_json", e.what());
  } catch (const std::exception& e) {
    return error_reply("cli.failed", e.what());
  }
}

}  // namespace
}  // namespace doravek::cli

int main(int argc, char** argv) {
  using namespace doravek::cli;
  if (argc > 1 && std::string(argv[1]) == "--list") {
    for (const auto& [name, handler] : command_table()) std::cout << name << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << doravek::boundary::dump(answer(line)) << std::endl;
  }
  return 0;
}
