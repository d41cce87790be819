#pragma once
// COM plumbing for WebView2 without WRL: a reference-counted handler object around a C++ callable
// for any of WebView2's one-method handler interfaces, and an owning pointer for COM objects.
#include "win32_text.hpp"

#include <atomic>
#include <functional>
#include <utility>

#include "WebView2.h"

namespace doravek::host::wv2 {

// Owns one reference of a COM object.
template <class T>
class com_ptr {
 public:
  com_ptr() = default;
  com_ptr(const com_ptr&) = delete;
  com_ptr& operator=(const com_ptr&) = delete;
  ~com_ptr() { reset(); }
  // Takes a new reference to `p` (the caller keeps its own).
  void retain(T* p) {
    if (p) p->AddRef();
    reset();
    m_p = p;
  }
  void reset() {
    if (m_p) std::exchange(m_p, nullptr)->Release();
  }
  T** out() {
    reset();
    return &m_p;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

// A handler for `Interface` (interface id `iid`; mingw's headers attach no __uuidof), whose one
// method is Invoke(Args...). Created with one reference, which the caller gives to WebView2 and
// releases afterwards.
template <class Interface, const IID* iid, class... Args>
class handler final : public Interface {
 public:
  static handler* make(std::function<HRESULT(Args...)> body) { return new handler(std::move(body)); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** out) override {
    if (!out) return E_POINTER;
    if (wanted == IID_IUnknown || wanted == *iid) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // No exception crosses back into the runtime.
    try {
      return m_body(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  explicit handler(std::function<HRESULT(Args...)> body) : m_body(std::move(body)) {}
  std::atomic<ULONG> m_references{1};
  std::function<HRESULT(Args...)> m_body;
};

// Registers `body` as a handler through `add` (one of WebView2's add_* methods) and drops our
// reference, as the runtime keeps its own.
template <class Interface, const IID* iid, class... Args, class Add>
HRESULT subscribe(Add add, std::function<HRESULT(Args...)> body) {
  auto* h = handler<Interface, iid, Args...>::make(std::move(body));
  EventRegistrationToken token{};
  HRESULT hr = add(h, &token);
  h->Release();
  return hr;
}

// A text the runtime allocated, freed with CoTaskMemFree.
class co_text {
 public:
  co_text() = default;
  co_text(const co_text&) = delete;
  co_text& operator=(const co_text&) = delete;
  ~co_text() { ::CoTaskMemFree(m_text); }
  LPWSTR* out() { return &m_text; }
  std::string utf8() const { return m_text ? win32::narrow(m_text) : std::string(); }

 private:
  LPWSTR m_text = nullptr;
};

}  // namespace doravek::host::wv2
