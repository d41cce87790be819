// Stands in for the WebView2 runtime's client DLL, which cannot run here (no Edge under Wine): it
// exports the same creation entry point, records how it was called and answers the completion
// handler at once with a marker result, so the tests can follow the host's call path into it.
#include <windows.h>

#include "WebView2.h"

namespace {
struct recorded_call {
  int calls = 0;
  bool reuse_running_browser = false;
  int runtime_kind = -1;
  wchar_t user_data_folder[1024] = L"";
  // What the options object answered, read through its interface as the runtime reads it.
  wchar_t language[64] = L"";
  wchar_t target_version[64] = L"";
};

void read_option(ICoreWebView2EnvironmentOptions* options,
                 HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*), wchar_t* into, int size) {
  LPWSTR value = nullptr;
  if (SUCCEEDED((options->*get)(&value)) && value) lstrcpynW(into, value, size);
  CoTaskMemFree(value);
}
recorded_call last;
}  // namespace

// The marker the handler receives instead of an environment.
constexpr HRESULT stand_in_result = 0x2000D0A1;

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool reuse, int kind, PCWSTR user_data_folder, IUnknown* given_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  ++last.calls;
  last.reuse_running_browser = reuse;
  last.runtime_kind = kind;
  lstrcpynW(last.user_data_folder, user_data_folder ? user_data_folder : L"", 1024);
  last.language[0] = last.target_version[0] = L'\0';
  ICoreWebView2EnvironmentOptions* options = nullptr;
  if (given_options &&
      SUCCEEDED(given_options->QueryInterface(IID_ICoreWebView2EnvironmentOptions, reinterpret_cast<void**>(&options)))) {
    read_option(options, &ICoreWebView2EnvironmentOptions::get_Language, last.language, 64);
    read_option(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, last.target_version, 64);
    options->Release();
  }
  if (done) done->Invoke(stand_in_result, nullptr);
  return S_OK;
}

extern "C" __declspec(dllexport) const recorded_call* stand_in_last_call() { return &last; }
