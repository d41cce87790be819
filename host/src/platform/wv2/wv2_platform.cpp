// The Windows window backend: the main window as a Win32 frame sized in logical pixels, the UI
// thread's message loop, hand-over of tasks to that thread, and external open through the shell.
// The Edge WebView2 control inside the frame comes from Microsoft's WebView2 SDK, which Debian does
// not package; until the Windows build brings it, attaching the web view reports that it is
// missing and start-up stops there.
#ifndef WINVER
#define WINVER 0x0A00
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include "win32_text.hpp"

#include <deque>
#include <functional>
#include <mutex>

#include "doravek/host/platform.hpp"

namespace doravek::host {

namespace {

constexpr UINT wm_run_tasks = WM_APP + 1;
constexpr UINT wm_quit_with = WM_APP + 2;
constexpr wchar_t main_window_class[] = L"ai.doravek.app-main";
constexpr wchar_t dispatch_window_class[] = L"ai.doravek.app-ui";
constexpr DWORD main_window_style = WS_OVERLAPPEDWINDOW;

// Outer window size for an inner size given in logical pixels (96 per inch) at `dpi`.
SIZE outer_size(int width, int height, UINT dpi) {
  RECT frame{0, 0, ::MulDiv(width, static_cast<int>(dpi), 96), ::MulDiv(height, static_cast<int>(dpi), 96)};
  ::AdjustWindowRectExForDpi(&frame, main_window_style, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

class wv2_platform final : public platform {
 public:
  static result<std::unique_ptr<platform>> create() {
    // Sizes are logical pixels; the frame follows each monitor's scale.
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW main_class{};
    main_class.cbSize = sizeof main_class;
    main_class.lpfnWndProc = &wv2_platform::main_proc;
    main_class.hInstance = module;
    main_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    main_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    main_class.lpszClassName = main_window_class;
    WNDCLASSEXW dispatch_class{};
    dispatch_class.cbSize = sizeof dispatch_class;
    dispatch_class.lpfnWndProc = &wv2_platform::dispatch_proc;
    dispatch_class.hInstance = module;
    dispatch_class.lpszClassName = dispatch_window_class;
    if (!::RegisterClassExW(&main_class) || !::RegisterClassExW(&dispatch_class))
      return fail("window.class", "pencere", "Pencere sınıfı kaydedilemedi.");

    std::unique_ptr<wv2_platform> shell(new wv2_platform());
    // Tasks reach the UI thread through a message-only window, which exists before the main one.
    shell->m_dispatch = ::CreateWindowExW(0, dispatch_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          module, shell.get());
    if (!shell->m_dispatch) return fail("window.dispatch", "pencere", "Pencere iş kuyruğu oluşturulamadı.");
    return std::unique_ptr<platform>(std::move(shell));
  }

  ~wv2_platform() override {
    if (m_main) ::DestroyWindow(m_main);
    if (m_dispatch) ::DestroyWindow(m_dispatch);
  }

 protected:
  result<void> create_main_window_impl(const window_options& options) override {
    m_min_width = options.min_width;
    m_min_height = options.min_height;
    const std::wstring title = win32::widen(options.title);
    m_main = ::CreateWindowExW(0, main_window_class, title.c_str(), main_window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!m_main) return fail("window.create", "pencere", "Ana pencere oluşturulamadı.");
    const SIZE size = outer_size(options.width, options.height, ::GetDpiForWindow(m_main));
    ::SetWindowPos(m_main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (auto attached = attach_web_view(options); !attached) {
      ::DestroyWindow(std::exchange(m_main, nullptr));
      return attached;
    }
    ::ShowWindow(m_main, SW_SHOWDEFAULT);
    return {};
  }

  void show_and_focus_main_impl() override {
    if (!m_main) return;
    // A minimised window stays minimised: showing changes nothing for a visible window, and the
    // focus request applies only to a visible, not minimised, background window.
    if (!::IsWindowVisible(m_main)) ::ShowWindow(m_main, SW_SHOW);
    if (::IsWindowVisible(m_main) && !::IsIconic(m_main) && ::GetForegroundWindow() != m_main)
      ::SetForegroundWindow(m_main);
  }

  int run_impl() override {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  }

  void dispatch_impl(std::function<void()> task) override {
    {
      std::lock_guard lock(m_mutex);
      m_tasks.push_back(std::move(task));
    }
    ::PostMessageW(m_dispatch, wm_run_tasks, 0, 0);
  }

  void quit_impl(int status) override { ::PostMessageW(m_dispatch, wm_quit_with, static_cast<WPARAM>(status), 0); }

  result<void> open_external_impl(const std::string& url) override {
    const std::wstring target = win32::widen(url);
    auto code = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (code <= 32) return fail("open.failed", "open", "Bu adres açılamadı.");
    return {};
  }

 private:
  wv2_platform() = default;

  // The WebView2 controller goes here: environment and controller created for m_main, the bridge
  // script added to run on document creation for options.bridge_origins, web messages handed to
  // m_on_message, navigation completion to m_on_load, then options.url navigated.
  result<void> attach_web_view(const window_options&) {
    return fail("window.webview", "pencere", "Bu yapıda Microsoft Edge WebView2 bulunmuyor.");
  }

  void run_tasks() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty()) return;
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      task();
    }
  }

  static wv2_platform* self_of(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<wv2_platform*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }

  static LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    wv2_platform* self = self_of(window, message, lparam);
    switch (message) {
      case WM_GETMINMAXINFO:
        if (self && self->m_min_width > 0) {
          const SIZE least = outer_size(self->m_min_width, self->m_min_height, ::GetDpiForWindow(window));
          reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.cx, least.cy};
          return 0;
        }
        break;
      case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_DESTROY:
        // Closing the main window ends the event loop and with it the program.
        if (self && self->m_main == window) {
          self->m_main = nullptr;
          ::PostQuitMessage(0);
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  static LRESULT CALLBACK dispatch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    wv2_platform* self = self_of(window, message, lparam);
    switch (message) {
      case wm_run_tasks:
        if (self) self->run_tasks();
        return 0;
      case wm_quit_with:
        ::PostQuitMessage(static_cast<int>(wparam));
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  HWND m_main = nullptr;
  HWND m_dispatch = nullptr;
  int m_min_width = 0, m_min_height = 0;
  std::mutex m_mutex;  // guards m_tasks
  std::deque<std::function<void()>> m_tasks;
};

}  // namespace

result<std::unique_ptr<platform>> make_window_platform(int&, char**&) { return wv2_platform::create(); }

}  // namespace doravek::host
