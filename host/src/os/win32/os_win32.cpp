// The Windows side of the host's operating-system services: Winsock for the port probe,
// CreateProcessW for restart and installers, GetModuleFileNameW for the program's own file, the
// user's temporary folder, and the shell for external links.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "win32_text.hpp"

#include <process.h>

#include <mutex>
#include <random>

#include "os/os.hpp"

namespace doravek::host::os {

namespace {

void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

}  // namespace

bool can_listen(std::uint16_t port) {
  start_winsock();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  claim_port_alone(static_cast<std::intptr_t>(s));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(port);
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  const bool ok = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(s, 128) == 0;
  ::closesocket(s);
  return ok;
}

// Windows' SO_REUSEADDR would let a second program bind the same port; exclusive use forbids that
// and still rebinds over connections left in TIME_WAIT.
void claim_port_alone(std::intptr_t socket) {
  BOOL on = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
}

std::string own_executable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return win32::narrow(path);
    }
    path.resize(path.size() * 2);  // long paths (\\?\…) exceed MAX_PATH
  }
}

std::string current_directory() { return win32::current_directory_utf8(); }

unsigned long process_id() { return ::GetCurrentProcessId(); }

result<void> start_process(const std::string& program, const std::vector<std::string>& args) {
  std::wstring command_line = win32::quote_argument(win32::widen(program));
  for (const auto& a : args) command_line += L" " + win32::quote_argument(win32::widen(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No application name: a bare program name (msiexec.exe) is looked up as the shell would.
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process))
    return fail("process.start", "host", "Program başlatılamadı.");
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return {};
}

result<std::string> write_temporary_file(std::string_view stem, std::string_view extension, std::string_view bytes) {
  auto failed = [] { return fail("temp.write", "host", "Geçici dosya yazılamadı."); };
  wchar_t folder[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return failed();
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    wchar_t part[17];
    ::swprintf(part, 17, L"%08x%08x", random(), random());
    std::wstring path = std::wstring(folder, n) + win32::widen(stem) + part + win32::widen(extension);
    // CREATE_NEW: never an existing file, nor one another program planted under the same name.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return failed();
    }
    bool written = true;
    for (std::size_t done = 0; done < bytes.size() && written;) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24)), wrote = 0;
      written = ::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
      done += wrote;
    }
    written = ::CloseHandle(file) && written;
    if (!written) {
      ::DeleteFileW(path.c_str());
      return failed();
    }
    return win32::narrow(path);
  }
  return failed();
}

bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  auto trampoline = [](void* p) -> unsigned {
    (*static_cast<const std::function<void()>*>(p))();
    return 0;
  };
  auto handle = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), trampoline,
                                                          const_cast<std::function<void()>*>(&body),
                                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!handle) return false;
  ::WaitForSingleObject(handle, INFINITE);
  ::CloseHandle(handle);
  return true;
}

result<void> open_with_default_handler(const std::string& url) {
  const std::wstring target = win32::widen(url);
  auto code = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (code <= 32) return fail("open.failed", "open", "Bu adres açılamadı.");
  return {};
}

}  // namespace doravek::host::os
