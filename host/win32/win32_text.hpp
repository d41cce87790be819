#pragma once
// Win32 speaks UTF-16 (wchar_t); the host speaks UTF-8. These convert at the API boundary, through
// the same UTF-16 rules the engine uses (a lone surrogate becomes U+FFFD).
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/text/utf.hpp"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

namespace doravek::host::win32 {

inline std::wstring widen(std::string_view utf8) {
  std::u16string units = text::utf8_to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

inline std::string narrow(std::wstring_view wide) {
  return text::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// The process's arguments, program path first, split by the shell's own rules.
inline std::vector<std::string> command_line_utf8() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&::LocalFree)> argv(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                       &::LocalFree);
  std::vector<std::string> args;
  if (!argv) return args;
  for (int i = 0; i < count; ++i) args.push_back(narrow(argv.get()[i]));
  return args;
}

// One argument for a command line, quoted so that CommandLineToArgvW and the C runtime read it
// back unchanged: quotes only when needed, backslashes doubled only before a quote.
inline std::wstring quote_argument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

inline std::string current_directory_utf8() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring dir(size, L'\0');
  DWORD written = ::GetCurrentDirectoryW(size, dir.data());
  if (written == 0 || written >= size) return {};
  dir.resize(written);
  return narrow(dir);
}

}  // namespace doravek::host::win32
