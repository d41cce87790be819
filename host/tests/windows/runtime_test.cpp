// Finding the WebView2 runtime against a registry and folders this test prepares in its Wine
// prefix, and the call into the runtime's creation entry point. The client DLL placed in each
// folder is runtime_stand_in.dll, built here: the real runtime (Edge) cannot run under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/wv2/wv2_com.hpp"
#include "platform/wv2/wv2_runtime.hpp"

namespace doravek::host::wv2 {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t machine_key[] =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t user_key[] = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

fs::path stand_in_dll() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return fs::path(exe).parent_path() / "runtime_stand_in.dll";
}

void set_registered(HKEY root, const wchar_t* key, const std::optional<std::wstring>& pv,
                    const std::optional<std::wstring>& location) {
  ::RegDeleteTreeW(root, key);
  if (!pv) return;
  HKEY opened = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  auto put = [&](const wchar_t* name, const std::wstring& value) {
    ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  };
  put(L"pv", *pv);
  if (location) put(L"location", *location);
  ::RegCloseKey(opened);
}

// A runtime folder as an installer lays it out: <browser folder>\EBWebView\x64\<client DLL>.
void install_client(const fs::path& browser_folder) {
  fs::create_directories(browser_folder / "EBWebView" / "x64");
  fs::copy_file(stand_in_dll(), browser_folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll",
                fs::copy_options::overwrite_existing);
}

struct scratch {
  // A folder of its own per test: a client DLL an earlier test loaded stays loaded, and Windows
  // does not delete a loaded DLL.
  scratch() {
    static int made = 0;
    root = fs::temp_directory_path() /
           ("doravek-runtime-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made));
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);
  }
  ~scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, machine_key);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, user_key);
  }
  fs::path root;
};

struct runtime_case {
  const char* name = "";
  std::optional<std::wstring> machine_pv = std::nullopt, user_pv = std::nullopt;
  bool machine_location = true, user_location = true;  // "location" written, else the default root
  bool machine_files = true, user_files = true, beside_exe = false, override_folder = false;
  std::optional<runtime_kind> expected = std::nullopt;
  std::wstring expected_version = {};
};

TEST(webview_runtime, found_by_the_documented_rules_in_their_order) {
  const std::vector<runtime_case> cases = {
      {.name = "nothing installed", .expected = std::nullopt},
      {.name = "per machine", .machine_pv = L"120.0.2210.91", .expected = runtime_kind::per_machine,
       .expected_version = L"120.0.2210.91"},
      {.name = "per user", .user_pv = L"121.0.1.2", .expected = runtime_kind::per_user, .expected_version = L"121.0.1.2"},
      {.name = "both: per machine first", .machine_pv = L"120.0.2210.91", .user_pv = L"121.0.1.2",
       .expected = runtime_kind::per_machine, .expected_version = L"120.0.2210.91"},
      {.name = "per machine uninstalled (0.0.0.0)", .machine_pv = L"0.0.0.0", .user_pv = L"121.0.1.2",
       .expected = runtime_kind::per_user, .expected_version = L"121.0.1.2"},
      {.name = "per machine registered, files gone", .machine_pv = L"120.0.2210.91", .user_pv = L"121.0.1.2",
       .machine_files = false, .expected = runtime_kind::per_user, .expected_version = L"121.0.1.2"},
      {.name = "registered, files gone everywhere", .machine_pv = L"120.0.2210.91", .machine_files = false,
       .expected = std::nullopt},
      {.name = "no location: the installer's default folder", .machine_pv = L"120.0.2210.91",
       .machine_location = false, .expected = runtime_kind::per_machine, .expected_version = L"120.0.2210.91"},
      {.name = "fixed version beside the program wins", .machine_pv = L"120.0.2210.91", .beside_exe = true,
       .expected = runtime_kind::fixed_version},
      {.name = "the override variable wins over all", .machine_pv = L"120.0.2210.91", .beside_exe = true,
       .override_folder = true, .expected = runtime_kind::fixed_version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch s;
    runtime_search where;
    where.executable_folder = (s.root / "program").wstring();
    where.program_files_x86 = (s.root / "pf86").wstring();
    where.local_app_data = (s.root / "local").wstring();
    const fs::path machine_root = c.machine_location ? s.root / "machine-runtime"
                                                     : s.root / "pf86" / "Microsoft" / "EdgeWebView" / "Application";
    const fs::path user_root = c.user_location ? s.root / "user-runtime"
                                               : s.root / "local" / "Microsoft" / "EdgeWebView" / "Application";
    set_registered(HKEY_LOCAL_MACHINE, machine_key, c.machine_pv,
                   c.machine_location ? std::optional(machine_root.wstring()) : std::nullopt);
    set_registered(HKEY_CURRENT_USER, user_key, c.user_pv,
                   c.user_location ? std::optional(user_root.wstring()) : std::nullopt);
    if (c.machine_pv && c.machine_files) install_client(machine_root / *c.machine_pv);
    if (c.user_pv && c.user_files) install_client(user_root / *c.user_pv);
    fs::path expected_folder;
    if (c.beside_exe) install_client(expected_folder = s.root / "program" / "webview2");
    if (c.override_folder) {
      install_client(expected_folder = s.root / "override");
      where.override_folder = expected_folder.wstring() + L"\\";
    }

    auto found = find_runtime(where);
    if (!c.expected) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error().message, missing_runtime_text);
      EXPECT_NE(found.error().message.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->kind, *c.expected);
    EXPECT_EQ(found->version, c.expected_version);
    if (c.expected == runtime_kind::per_machine) expected_folder = machine_root / c.expected_version;
    if (c.expected == runtime_kind::per_user) expected_folder = user_root / c.expected_version;
    EXPECT_TRUE(fs::equivalent(found->browser_folder, expected_folder)) << fs::path(found->browser_folder);
    EXPECT_TRUE(fs::exists(found->client_dll));
  }
}

// The stand-in's record of its last call (exported beside the creation entry point).
struct recorded_call {
  int calls;
  bool reuse_running_browser;
  int runtime_kind;
  wchar_t user_data_folder[1024];
  wchar_t language[64];
  wchar_t target_version[64];
};

TEST(webview_runtime, environment_is_created_through_the_runtime_client_dll) {
  scratch s;
  runtime_search where;
  where.executable_folder = (s.root / "program").wstring();
  install_client(s.root / "program" / "webview2");
  auto found = find_runtime(where);
  ASSERT_TRUE(found);

  HRESULT answered = S_OK;
  int answers = 0;
  using created = handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                          &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                          ICoreWebView2Environment*>;
  auto* done = created::make([&](HRESULT hr, ICoreWebView2Environment*) {
    answered = hr;
    ++answers;
    return S_OK;
  });
  const std::wstring profile = (s.root / "profile" / "EBWebView").wstring();
  auto started = create_environment(*found, profile, L"tr-TR", done);
  done->Release();
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answered, static_cast<HRESULT>(0x2000D0A1));

  HMODULE loaded = ::GetModuleHandleW(found->client_dll.c_str());
  ASSERT_NE(loaded, nullptr);
  auto last = reinterpret_cast<const recorded_call* (*)()>(reinterpret_cast<void*>(::GetProcAddress(loaded, "stand_in_last_call")));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last()->calls, 1);
  EXPECT_EQ(last()->runtime_kind, 1);  // a fixed-version runtime
  EXPECT_EQ(std::wstring(last()->user_data_folder), profile);
  // The runtime reads the web view's language and the SDK version from the options it is given.
  EXPECT_EQ(std::wstring(last()->language), L"tr-TR");
  EXPECT_EQ(std::wstring(last()->target_version), L"1.0.1150.38");
}

TEST(webview_runtime, a_folder_without_the_entry_point_is_an_error_not_a_crash) {
  scratch s;
  fs::create_directories(s.root / "broken" / "EBWebView" / "x64");
  // A DLL that loads but is not a runtime: any system DLL without the entry point.
  wchar_t system[MAX_PATH];
  ::GetSystemDirectoryW(system, MAX_PATH);
  fs::copy_file(fs::path(system) / "version.dll", s.root / "broken" / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
  runtime_search where;
  where.override_folder = (s.root / "broken").wstring();
  auto found = find_runtime(where);
  ASSERT_TRUE(found);
  auto started = create_environment(*found, L"", L"tr-TR", nullptr);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().code, "webview.entry");
}

}  // namespace
}  // namespace doravek::host::wv2
