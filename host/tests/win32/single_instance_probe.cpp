// A Windows console program around the Win32 single instance, for trying it on a Windows machine
// (here it is only cross-built, so that the Win32 form keeps compiling and linking):
//   single_instance_probe.exe            first copy: prints "first", then one line per forwarded
//                                        start, until its input ends
//   single_instance_probe.exe a b        while one runs: forwards "cwd|program|a|b", prints
//                                        "forwarded" and exits 0
#include <cstdio>
#include <iostream>
#include <string>

#include "doravek/host/single_instance.hpp"
#include "doravek/host/startup.hpp"
#include "win32_text.hpp"

int main() {
  using doravek::host::single_instance;
  namespace win32 = doravek::host::win32;
  const std::string payload =
      doravek::host::format_forwarded(win32::current_directory_utf8(), win32::command_line_utf8());
  auto instance = single_instance::acquire(payload, [](std::vector<std::string> args, std::string cwd) {
    std::printf("received %s\n", doravek::host::format_forwarded(cwd, args).c_str());
    std::fflush(stdout);
  });
  if (!instance) {
    std::fprintf(stderr, "%s\n", instance.error().message.c_str());
    return 1;
  }
  switch ((*instance)->current_role()) {
    case single_instance::role::forwarded:
      std::puts("forwarded");
      return 0;
    case single_instance::role::alone:
      std::puts("alone");
      return 0;
    case single_instance::role::first:
      std::puts("first");
      std::fflush(stdout);
      for (std::string line; std::getline(std::cin, line);) {
      }
      return 0;
  }
  return 1;
}
