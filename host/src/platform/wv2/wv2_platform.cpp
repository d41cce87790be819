// The Windows window backend: the main window as a Win32 frame sized in logical pixels, the UI
// thread's message loop, hand-over of tasks to that thread, and the Edge WebView2 control filling
// the frame. The bridge script is added before page scripts; page messages are taken only from
// documents of the loopback origins; navigation and new windows that would leave them go to the
// system's browser through the external-open allow pattern; the page's permission requests are
// refused, as the host grants the page none.
#include "win32_text.hpp"

#include <shlobj.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "doravek/host/bridge/page_key.hpp"
#include "doravek/host/config.hpp"
#include "doravek/host/platform.hpp"
#include "doravek/host/startup.hpp"
#include "os/os.hpp"
#include "wv2_com.hpp"
#include "wv2_runtime.hpp"

namespace doravek::host {

namespace {

constexpr UINT wm_run_tasks = WM_APP + 1;
constexpr UINT wm_quit_with = WM_APP + 2;
constexpr wchar_t main_window_class[] = L"ai.doravek.app-main";
constexpr wchar_t dispatch_window_class[] = L"ai.doravek.app-ui";
constexpr DWORD main_window_style = WS_OVERLAPPEDWINDOW;

using environment_created = wv2::handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                         &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                         ICoreWebView2Environment*>;
using controller_created = wv2::handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                        &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                        ICoreWebView2Controller*>;
using message_received = wv2::handler<ICoreWebView2WebMessageReceivedEventHandler,
                                      &IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                      ICoreWebView2WebMessageReceivedEventArgs*>;
using navigation_starting = wv2::handler<ICoreWebView2NavigationStartingEventHandler,
                                         &IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                         ICoreWebView2NavigationStartingEventArgs*>;
using navigation_completed = wv2::handler<ICoreWebView2NavigationCompletedEventHandler,
                                          &IID_ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                          ICoreWebView2NavigationCompletedEventArgs*>;
using new_window_requested = wv2::handler<ICoreWebView2NewWindowRequestedEventHandler,
                                          &IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                          ICoreWebView2NewWindowRequestedEventArgs*>;
using permission_requested = wv2::handler<ICoreWebView2PermissionRequestedEventHandler,
                                          &IID_ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                                          ICoreWebView2PermissionRequestedEventArgs*>;

// Hands a new handler to an add_* method and drops our reference; the web view keeps its own.
template <class Handler, class Add>
void attach(Handler* handler, Add add) {
  EventRegistrationToken token{};
  add(handler, &token);
  handler->Release();
}

// Where the web view keeps its profile: %LOCALAPPDATA%\ai.doravek.app\EBWebView, the window
// shell's default for this application identifier.
std::wstring user_data_folder() {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)))
    folder = std::wstring(local) + L"\\" + win32::widen(config::identifier) + L"\\EBWebView";
  ::CoTaskMemFree(local);
  return folder;
}


// Replies for one loaded page, posted on the UI thread. A sink outlives its page only as a dead
// end, so a late answer never reaches the next page.
class page_sink final : public bridge::reply_sink, public std::enable_shared_from_this<page_sink> {
 public:
  explicit page_sink(platform& shell, ICoreWebView2* view) : m_shell(shell) { m_view.retain(view); }
  void send(const bridge::json& message) override {
    std::wstring text = win32::widen(message.dump(-1, ' ', false, bridge::json::error_handler_t::replace));
    auto self = shared_from_this();
    m_shell.dispatch([self, text = std::move(text)] {
      if (self->m_alive && self->m_view) self->m_view->PostWebMessageAsJson(text.c_str());
    });
  }
  void close() { m_alive = false; }

 private:
  platform& m_shell;
  wv2::com_ptr<ICoreWebView2> m_view;
  std::atomic<bool> m_alive{true};
};

// Outer window size for an inner size given in logical pixels (96 per inch) at `dpi`.
SIZE outer_size(int width, int height, UINT dpi) {
  RECT frame{0, 0, ::MulDiv(width, static_cast<int>(dpi), 96), ::MulDiv(height, static_cast<int>(dpi), 96)};
  ::AdjustWindowRectExForDpi(&frame, main_window_style, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

class wv2_platform final : public platform {
 public:
  static result<std::unique_ptr<platform>> create() {
    // The web view is a COM control and wants a single-threaded apartment on the UI thread.
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
      return fail("window.com", "pencere", "Pencere bileşenleri başlatılamadı.");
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

 private:
  wv2_platform() = default;

  // Environment, then controller, both created asynchronously on this thread's message loop; the
  // page is navigated once the bridge script is in place.
  result<void> attach_web_view(const window_options& options) {
    auto runtime = wv2::find_runtime(wv2::runtime_search::for_this_process());
    if (!runtime) {
      show_error(runtime.error().message);
      return unexpected{runtime.error()};
    }
    m_label = options.label;
    m_language = win32::widen(options.language);
    m_url = win32::widen(options.url);
    m_script = win32::widen(options.bridge_script);
    // Only the top frame's bridge script gets this key, so a call carrying it is the main frame's
    // whatever frame the channel would otherwise admit.
    m_page_key = bridge::new_page_key();
    if (m_page_key.empty()) return fail("window.key", "pencere", "Köprü anahtarı üretilemedi.");
    m_key_script = win32::widen(bridge::page_key_script(m_page_key, options.bridge_origins));
    auto* created = environment_created::make([this](HRESULT hr, ICoreWebView2Environment* environment) -> HRESULT {
      if (FAILED(hr) || !environment) return give_up("Microsoft Edge WebView2 başlatılamadı."), S_OK;
      auto* ready = controller_created::make([this](HRESULT hr, ICoreWebView2Controller* controller) -> HRESULT {
        if (FAILED(hr) || !controller) return give_up("Microsoft Edge WebView2 penceresi açılamadı."), S_OK;
        on_controller(controller);
        return S_OK;
      });
      HRESULT started = environment->CreateCoreWebView2Controller(m_main, ready);
      ready->Release();
      if (FAILED(started)) give_up("Microsoft Edge WebView2 penceresi açılamadı.");
      return S_OK;
    });
    auto started = wv2::create_environment(*runtime, user_data_folder(), m_language, created);
    created->Release();
    if (!started) show_error(started.error().message);
    return started;
  }

  void on_controller(ICoreWebView2Controller* controller) {
    m_controller.retain(controller);
    if (FAILED(controller->get_CoreWebView2(m_view.out())) || !m_view)
      return give_up("Microsoft Edge WebView2 penceresi açılamadı.");
    fit_to_client_area();
    m_sink = std::make_shared<page_sink>(*this, m_view.get());
    ICoreWebView2* view = m_view.get();
    attach(message_received::make([this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
             on_web_message(args);
             return S_OK;
           }),
           [view](auto* h, auto* t) { return view->add_WebMessageReceived(h, t); });
    attach(navigation_starting::make([this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
             on_navigation_starting(args);
             return S_OK;
           }),
           [view](auto* h, auto* t) { return view->add_NavigationStarting(h, t); });
    attach(navigation_completed::make([this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
             if (m_on_load) m_on_load();
             return S_OK;
           }),
           [view](auto* h, auto* t) { return view->add_NavigationCompleted(h, t); });
    attach(new_window_requested::make([this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
             // No second window: what the page opens goes to the system's browser, if allowed.
             args->put_Handled(TRUE);
             wv2::co_text uri;
             if (SUCCEEDED(args->get_Uri(uri.out()))) open_outside(uri.utf8());
             return S_OK;
           }),
           [view](auto* h, auto* t) { return view->add_NewWindowRequested(h, t); });
    attach(permission_requested::make([](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
             args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
             return S_OK;
           }),
           [view](auto* h, auto* t) { return view->add_PermissionRequested(h, t); });
    // The scripts are registered before the first navigation, so they precede every page script;
    // the key script runs first, as the bridge script takes the key at once.
    view->AddScriptToExecuteOnDocumentCreated(m_key_script.c_str(), nullptr);
    view->AddScriptToExecuteOnDocumentCreated(m_script.c_str(), nullptr);
    view->Navigate(m_url.c_str());
  }

  void on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    if (!m_on_message || !m_sink) return;
    wv2::co_text source, text;
    if (FAILED(args->get_Source(source.out()))) return;
    // A message that is not a string is not ours; the dispatcher checks the origin again.
    if (FAILED(args->TryGetWebMessageAsString(text.out()))) return;
    const std::string origin = config::origin_of(source.utf8());
    if (!config::is_allowed_origin(origin)) return;
    bridge::json request = bridge::json::parse(text.utf8(), nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded()) return;
    const bool main_frame = bridge::take_page_key(request, m_page_key);
    m_on_message(std::move(request), bridge::call_origin{m_label, origin, main_frame}, m_sink);
  }

  void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
    wv2::co_text uri;
    if (FAILED(args->get_Uri(uri.out()))) return;
    const std::string target = uri.utf8();
    if (config::is_allowed_origin(config::origin_of(target)) || target == "about:blank") {
      // A new page: replies meant for the old one end here.
      if (m_sink) m_sink->close();
      m_sink = std::make_shared<page_sink>(*this, m_view.get());
      return;
    }
    args->put_Cancel(TRUE);
    open_outside(target);
  }

  void open_outside(const std::string& url) {
    if (external_open_allowed(url)) (void)open_external(url);
  }

  void fit_to_client_area() {
    if (!m_controller || !m_main) return;
    RECT bounds;
    ::GetClientRect(m_main, &bounds);
    m_controller->put_Bounds(bounds);
  }

  void show_error(const std::string& message) {
    const std::wstring text = win32::widen(message), title = win32::widen(config::product_name);
    ::MessageBoxW(m_main, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  }

  // After start-up has returned, a failed web view ends the program with the reason shown.
  void give_up(const std::string& message) {
    std::fprintf(stderr, "[pencere] %s\n", message.c_str());
    show_error(message);
    quit(1);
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
      case WM_SIZE:
        if (self && self->m_controller) {
          self->m_controller->put_IsVisible(wparam != SIZE_MINIMIZED);
          self->fit_to_client_area();
        }
        break;
      case WM_MOVE:
      case WM_MOVING:
        if (self && self->m_controller) self->m_controller->NotifyParentWindowPositionChanged();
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
          if (self->m_controller) self->m_controller->Close();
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
  std::string m_label;
  std::wstring m_url, m_script, m_key_script, m_language;
  std::string m_page_key;
  wv2::com_ptr<ICoreWebView2Controller> m_controller;
  wv2::com_ptr<ICoreWebView2> m_view;
  std::shared_ptr<page_sink> m_sink;
  int m_min_width = 0, m_min_height = 0;
  std::mutex m_mutex;  // guards m_tasks
  std::deque<std::function<void()>> m_tasks;
};

}  // namespace

result<std::unique_ptr<platform>> make_window_platform() { return wv2_platform::create(); }

}  // namespace doravek::host
