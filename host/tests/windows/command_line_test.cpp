// Arguments handed to CreateProcessW (restart, installers) must come back unchanged on the other
// side; Windows' own splitter reads them back here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_text.hpp"

namespace doravek::host::win32 {
namespace {

TEST(command_line, arguments_survive_quoting_and_splitting) {
  const std::vector<std::wstring> table = {
      L"doravek://callback?code=abc&state=x", L"", L"iki kelime", L"C:\\Program Files\\Doravek AI\\",
      L"tırnak\"içinde", L"\\\\sunucu\\pay", L"sonda ters bölü\\", L"\\\"", L"sekme\tve satır\nsonu",
      L"İstanbul ğüşiöç", L"/passive"};
  std::wstring line = L"C:\\Doravek\\doravek.exe";
  for (const auto& a : table) line += L" " + quote_argument(a);
  int count = 0;
  LPWSTR* split = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(count, static_cast<int>(table.size()) + 1);
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(std::wstring(split[i + 1]), table[i]) << i;
  ::LocalFree(split);
}

}  // namespace
}  // namespace doravek::host::win32
