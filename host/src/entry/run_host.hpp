#pragma once
// The host's start-up, called by the system's entry point with the process's arguments in UTF-8
// (program path first); answers the exit status.
#include <string>
#include <vector>

namespace doravek::host {

int run_host(std::vector<std::string> args);

}  // namespace doravek::host
