/*
 * Locates a WebView2 runtime and starts a browser environment through the runtime's own client
 * DLL. runtime_search::for_this_process collects the inputs: the override variable, the
 * executable's folder and two known folders. find_runtime tries four probes in turn and returns a
 * runtime_location whose client DLL path has already been checked on disk. create_environment then
 * loads that DLL and calls its internal creation export. Each probe returns nullopt on any
 * failure, so the search simply moves on to the next one.
 */
#include "wv2_runtime.hpp"

#include <shlobj.h>

#include "wv2_environment_options.hpp"

namespace doravek::host::wv2 {

namespace {

// The Evergreen runtime's client id in EdgeUpdate's registry.
constexpr wchar_t machine_key[] =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Same client id as the machine key, read from the current user's hive and without the WOW6432Node
// segment.
constexpr wchar_t user_key[] = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// Appended to a browser folder; only the x64 client DLL path is probed, so a folder without it is
// not found.
constexpr wchar_t client_dll_tail[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
// Looked up by name with GetProcAddress; a client DLL that lacks this export makes
// create_environment fail with webview.entry.
constexpr char create_entry[] = "CreateWebViewEnvironmentWithOptionsInternal";

// The runtime's internal creation entry point: whether to reuse a running browser process, the
// kind of runtime (0 installed, 1 fixed version), the user-data folder, options, completion.
using create_entry_point = HRESULT(STDMETHODCALLTYPE*)(bool, int, PCWSTR, IUnknown*,
                                                       ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// True only for an existing non-directory; a missing path gives INVALID_FILE_ATTRIBUTES and so
// false.
bool is_file(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Strips every trailing slash or backslash, so that appending "\\" + tail never doubles a
// separator; a string of only separators becomes empty.
std::wstring without_trailing_separator(std::wstring folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

// Reads a REG_SZ value from the 64-bit registry view. A key that won't open, a missing value, a
// non-REG_SZ type or a value larger than the 1024-character buffer all yield an empty string,
// which callers treat as absent.
std::wstring registry_text(HKEY root, const wchar_t* key, const wchar_t* name) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS) return {};
  wchar_t value[1024];
  DWORD size = sizeof value, type = 0;
  LSTATUS status = ::RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  ::RegCloseKey(opened);
  if (status != ERROR_SUCCESS || type != REG_SZ || size < sizeof(wchar_t)) return {};
  // size counts bytes and may include the stored terminator, so it is halved and trailing NULs are
  // trimmed; for example, "1.2" stored as 8 bytes gives 4 characters, then "1.2".
  std::wstring text(value, size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// An empty folder, such as an unset override or an unknown known folder, is rejected before any
// file access; otherwise a location is returned only if its client DLL exists.
std::optional<runtime_location> in_folder(const std::wstring& folder, runtime_kind kind, std::wstring version = {}) {
  if (folder.empty()) return std::nullopt;
  runtime_location found{kind, without_trailing_separator(folder), {}, std::move(version)};
  found.client_dll = found.browser_folder + client_dll_tail;
  if (!is_file(found.client_dll)) return std::nullopt;
  return found;
}

// A registered Evergreen runtime: "pv" holds its version ("0.0.0.0" or empty once uninstalled);
// it lives in <root>\<version>, the root given by "location" or the installer's default.
std::optional<runtime_location> registered(HKEY root, const wchar_t* key, const std::wstring& default_root,
                                           runtime_kind kind) {
  std::wstring version = registry_text(root, key, L"pv");
  if (version.empty() || version == L"0.0.0.0") return std::nullopt;
  std::wstring location = registry_text(root, key, L"location");
  if (location.empty()) location = default_root;
  if (location.empty()) return std::nullopt;
  return in_folder(without_trailing_separator(location) + L"\\" + version, kind, version);
}

std::wstring environment_text(const wchar_t* name) {
  wchar_t value[4096];
  // GetEnvironmentVariableW returns the copied length, the required size when the buffer is too
  // small, or 0 when the variable is unset; only a length below 4096 is complete, so longer values
  // count as unset.
  DWORD n = ::GetEnvironmentVariableW(name, value, 4096);
  return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
}

std::wstring known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring out;
  // On failure out stays empty; the buffer is freed on both paths, and CoTaskMemFree accepts null.
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) out = path;
  ::CoTaskMemFree(path);
  return out;
}

}  // namespace

const char* const missing_runtime_text =
    "Doravek AI'nin penceresi için Microsoft Edge WebView2 çalışma ortamı gerekiyor, ancak bu bilgisayarda "
    "bulunamadı. Çalışma ortamını https://developer.microsoft.com/microsoft-edge/webview2/ adresinden "
    "(\"Evergreen Bootstrapper\") indirip kurun, ardından Doravek AI'yi yeniden açın.";

runtime_search runtime_search::for_this_process() {
  runtime_search where;
  where.override_folder = environment_text(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
  // A buffer of 32768 characters fits the longest extended-length path. The string is trimmed to
  // the returned length; on failure n is 0, so exe and executable_folder are both empty.
  std::wstring exe(32768, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  exe.resize(n);
  where.executable_folder = exe.substr(0, exe.find_last_of(L"\\/"));
  where.program_files_x86 = known_folder(FOLDERID_ProgramFilesX86);
  where.local_app_data = known_folder(FOLDERID_LocalAppData);
  return where;
}

result<runtime_location> find_runtime(const runtime_search& where) {
  // The override is always treated as fixed-version, whatever kind of runtime its folder actually
  // holds.
  if (auto found = in_folder(where.override_folder, runtime_kind::fixed_version)) return *found;
  if (!where.executable_folder.empty())
    if (auto found = in_folder(where.executable_folder + L"\\webview2", runtime_kind::fixed_version)) return *found;
  // If the known folder is unknown, the default root stays empty, and registered() then needs a
  // "location" value to succeed.
  const std::wstring machine_root =
      where.program_files_x86.empty() ? L"" : where.program_files_x86 + L"\\Microsoft\\EdgeWebView\\Application";
  if (auto found = registered(HKEY_LOCAL_MACHINE, machine_key, machine_root, runtime_kind::per_machine)) return *found;
  const std::wstring user_root =
      where.local_app_data.empty() ? L"" : where.local_app_data + L"\\Microsoft\\EdgeWebView\\Application";
  if (auto found = registered(HKEY_CURRENT_USER, user_key, user_root, runtime_kind::per_user)) return *found;
  // Reached only when all four probes have failed.
  return fail("webview.missing", "pencere", missing_runtime_text);
}

result<void> create_environment(const runtime_location& runtime, const std::wstring& user_data_folder,
                                const std::wstring& language,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  // The runtime stays loaded for the life of the process, as the web view needs it.
  HMODULE client = ::LoadLibraryExW(runtime.client_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!client) return fail("webview.load", "pencere", "Microsoft Edge WebView2 çalışma ortamı yüklenemedi.");
  auto create = reinterpret_cast<create_entry_point>(
      reinterpret_cast<void*>(::GetProcAddress(client, create_entry)));
  if (!create) return fail("webview.entry", "pencere", "Microsoft Edge WebView2 çalışma ortamı bu sürümde kullanılamıyor.");
  // Second argument of the entry point: 1 for a fixed-version folder, 0 for both registered kinds.
  const int kind = runtime.kind == runtime_kind::fixed_version ? 1 : 0;
  environment_options* options = environment_options::make(language);
  // An empty user-data folder is passed as null. The reference from make is dropped right after
  // the call, whatever it returns; a failed HRESULT means the start itself failed.
  HRESULT started = create(true, kind, user_data_folder.empty() ? nullptr : user_data_folder.c_str(), options, done);
  options->Release();
  if (FAILED(started)) return fail("webview.create", "pencere", "Microsoft Edge WebView2 başlatılamadı.");
  return {};
}

}  // namespace doravek::host::wv2
