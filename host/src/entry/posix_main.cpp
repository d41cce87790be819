// The POSIX entry point: arguments arrive as UTF-8 already.
#include "entry/run_host.hpp"

int main(int argc, char** argv) { return doravek::host::run_host(std::vector<std::string>(argv, argv + argc)); }
