// The Win32 single instance: a named mutex tells whether a copy runs in this session, and a hidden
// message-only window of that copy takes one WM_COPYDATA per later start.
#include "win32_text.hpp"

#include <future>
#include <thread>
#include <utility>

#include "doravek/host/config.hpp"
#include "doravek/host/single_instance.hpp"
#include "doravek/host/startup.hpp"

namespace doravek::host {

namespace {

// A first copy that hangs must not hold the new start; no answer is awaited anyway.
constexpr UINT send_timeout_ms = 5000;

const std::wstring& receiver_class() {
  static const std::wstring name = win32::widen(config::single_instance_class);
  return name;
}

const std::wstring& receiver_title() {
  static const std::wstring name = win32::widen(config::single_instance_window);
  return name;
}

HWND find_receiver() {
  // Ours is message-only; a copy whose receiver is an ordinary hidden window is found as well.
  if (HWND found = ::FindWindowExW(HWND_MESSAGE, nullptr, receiver_class().c_str(), receiver_title().c_str()))
    return found;
  return ::FindWindowW(receiver_class().c_str(), receiver_title().c_str());
}

}  // namespace

struct single_instance::impl {
  role which = role::alone;
  HANDLE mutex = nullptr;
  HWND receiver = nullptr;
  std::thread receiver_thread;
  activation_handler handler;

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (!self || !data || data->dwData != config::single_instance_tag || data->cbData > max_payload ||
            (data->cbData > 0 && !data->lpData))
          return FALSE;
        std::string payload(static_cast<const char*>(data->lpData), data->cbData);
        forwarded_start start = parse_forwarded(payload);
        if (self->handler) self->handler(std::move(start.args), std::move(start.cwd));
        return TRUE;
      }
      case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
      default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
  }

  // The window lives on its own thread, so forwarded starts are taken whatever the UI loop does;
  // the handler hops to the UI thread itself, as on Linux.
  bool start_receiver() {
    std::promise<HWND> created;
    std::future<HWND> made = created.get_future();
    receiver_thread = std::thread([this, &created] {
      HINSTANCE module = ::GetModuleHandleW(nullptr);
      WNDCLASSEXW window_class{};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = &impl::window_proc;
      window_class.hInstance = module;
      window_class.lpszClassName = receiver_class().c_str();
      if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        created.set_value(nullptr);
        return;
      }
      HWND window = ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
                                      receiver_class().c_str(), receiver_title().c_str(), WS_POPUP, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, module, this);
      created.set_value(window);
      if (!window) return;
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    });
    receiver = made.get();
    if (!receiver && receiver_thread.joinable()) receiver_thread.join();
    return receiver != nullptr;
  }

  void release() {
    if (receiver) {
      // DestroyWindow belongs to the window's thread; WM_CLOSE gets it there.
      ::PostMessageW(std::exchange(receiver, nullptr), WM_CLOSE, 0, 0);
    }
    if (receiver_thread.joinable()) {
      if (receiver_thread.get_id() != std::this_thread::get_id()) receiver_thread.join();
      else receiver_thread.detach();
    }
    if (mutex) {
      // Owned by the starting thread; closing the last handle frees the name for the next copy
      // whichever thread gets here.
      ::ReleaseMutex(mutex);
      ::CloseHandle(std::exchange(mutex, nullptr));
    }
  }
};

single_instance::single_instance(std::unique_ptr<impl> impl) : m_impl(std::move(impl)) {}
single_instance::~single_instance() { m_impl->release(); }
single_instance::role single_instance::current_role() const { return m_impl->which; }
void single_instance::release() { m_impl->release(); }

result<std::unique_ptr<single_instance>> single_instance::acquire(const std::string& payload,
                                                                  activation_handler handler) {
  auto state = std::make_unique<impl>();
  state->handler = std::move(handler);
  const std::wstring mutex_name = win32::widen(config::single_instance_mutex);
  state->mutex = ::CreateMutexW(nullptr, TRUE, mutex_name.c_str());
  if (!state->mutex) return fail("single_instance.mutex", "single-instance", "Tek kopya kilidi oluşturulamadı.");

  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    // The handle is not ours to keep: when the running copy ends, the name must go with it.
    ::CloseHandle(std::exchange(state->mutex, nullptr));
    if (HWND target = find_receiver()) {
      // This start is what the user just did, so it may hand the foreground to the running copy,
      // which will raise its window; Windows refuses that to a background process otherwise.
      DWORD running = 0;
      if (::GetWindowThreadProcessId(target, &running)) ::AllowSetForegroundWindow(running);
      COPYDATASTRUCT data{};
      data.dwData = config::single_instance_tag;
      data.cbData = static_cast<DWORD>(payload.size());
      data.lpData = const_cast<char*>(payload.data());
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                            send_timeout_ms, &answer);
      state->which = role::forwarded;
    } else {
      state->which = role::alone;
    }
    return std::unique_ptr<single_instance>(new single_instance(std::move(state)));
  }

  if (!state->start_receiver()) {
    state->release();
    return fail("single_instance.listen", "single-instance", "Tek kopya alıcısı başlatılamadı.");
  }
  state->which = role::first;
  return std::unique_ptr<single_instance>(new single_instance(std::move(state)));
}

}  // namespace doravek::host
