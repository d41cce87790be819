#pragma once
// Finding the Edge WebView2 runtime without Microsoft's loader DLL: the runtime's own client DLL
// is located by the documented rules and the environment is created through it.
//
// Order: the folder named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (WebView2's documented override),
// then a fixed-version runtime in the folder "webview2" beside the executable, then the Evergreen
// runtime registered per machine, then the one registered per user (the registry keys and the
// order WebView2's distribution guide gives for detecting an installed runtime).
#include "win32_text.hpp"

#include <optional>
#include <string>
#include <vector>

#include "WebView2.h"
#include "doravek/result.hpp"

namespace doravek::host::wv2 {

enum class runtime_kind { fixed_version, per_machine, per_user };

struct runtime_location {
  runtime_kind kind = runtime_kind::per_machine;
  std::wstring browser_folder;  // holds msedgewebview2.exe
  std::wstring client_dll;      // EBWebView\x64\EmbeddedBrowserWebView.dll under it
  std::wstring version;         // the registry's "pv"; empty for a fixed-version folder
};

struct runtime_search {
  std::wstring override_folder;    // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, empty when unset
  std::wstring executable_folder;  // the folder doravek.exe runs from
  std::wstring program_files_x86;  // default Evergreen roots, used when the registry names no location
  std::wstring local_app_data;

  static runtime_search for_this_process();
};

// The first runtime the rules find, or the missing-runtime hint (`missing_runtime_text`).
result<runtime_location> find_runtime(const runtime_search& where);

// The text shown when no runtime exists, with where to download it.
extern const char* const missing_runtime_text;

// Loads the runtime's client DLL and starts creating the environment with `language` as the web
// view's interface language (empty: Windows' own); `done` is called on this (UI) thread's message
// loop. An error when the DLL or its entry point is not there.
result<void> create_environment(const runtime_location& runtime, const std::wstring& user_data_folder,
                                const std::wstring& language,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace doravek::host::wv2
