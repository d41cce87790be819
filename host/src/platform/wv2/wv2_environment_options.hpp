#pragma once
// The options the web view's environment is created with, as WebView2's own loader would hand them
// to the runtime: here chiefly the interface language, so date fields, spell checking and the
// browser's own messages are Turkish whatever the language of Windows is.
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "WebView2.h"

namespace doravek::host::wv2 {

// The SDK version the host was built against: the runtime uses it to know which interfaces to offer.
inline constexpr wchar_t sdk_version[] = L"1.0.1150.38";

class environment_options final : public ICoreWebView2EnvironmentOptions {
 public:
  // A new object holding one reference, for the caller to Release.
  static environment_options* make(std::wstring language) { return new environment_options(std::move(language)); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICoreWebView2EnvironmentOptions) {
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return copy(m_arguments, value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return keep(m_arguments, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy(m_language, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return keep(m_language, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override { return copy(m_version, value); }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override { return keep(m_version, value); }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = m_single_sign_on;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    m_single_sign_on = allow;
    return S_OK;
  }

 private:
  explicit environment_options(std::wstring language) : m_language(std::move(language)) {}
  ~environment_options() = default;

  // COM hands strings out in memory the caller frees with CoTaskMemFree.
  static HRESULT copy(const std::wstring& from, LPWSTR* to) {
    if (!to) return E_POINTER;
    const std::size_t bytes = (from.size() + 1) * sizeof(wchar_t);
    *to = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*to) return E_OUTOFMEMORY;
    std::copy(from.c_str(), from.c_str() + from.size() + 1, *to);
    return S_OK;
  }
  static HRESULT keep(std::wstring& into, LPCWSTR value) {
    into = value ? value : L"";
    return S_OK;
  }

  std::atomic<ULONG> m_refs{1};
  std::wstring m_arguments;
  std::wstring m_language;
  std::wstring m_version = sdk_version;
  BOOL m_single_sign_on = FALSE;
};

}  // namespace doravek::host::wv2
