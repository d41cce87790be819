// The Windows entry point of the GUI-subsystem program: the command line as Windows gives it
// (UTF-16), split by the shell's rules and turned into UTF-8 arguments. The process has no console;
// the stdio mode of test harnesses works through redirected standard handles.
#include "entry/run_host.hpp"
#include "win32_text.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return doravek::host::run_host(doravek::host::win32::command_line_utf8());
}
