#pragma once
// The engine's command-line tool: each engine area adds its commands from its own file in this
// folder by declaring a `command_registrar`; main() only reads requests and looks names up here.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "doravek/result.hpp"

namespace doravek::cli {

using json = nlohmann::json;
using command_handler = std::function<result<json>(const json& args)>;

std::map<std::string, command_handler>& command_table();

struct command_registrar {
  command_registrar(const std::string& name, command_handler handler);
};

}  // namespace doravek::cli
