#pragma once
// The one platform interface of the host. Public methods are non-virtual and call the backend's
// *_impl hooks, so the bridge wiring is written once. No toolkit header appears here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doravek/host/bridge/dispatcher.hpp"
#include "doravek/result.hpp"

namespace doravek::host {

struct window_options {
  std::string label;
  std::string url;
  std::string title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  // The web view's language: its date and time fields, navigator.language, the interface's
  // default formatting and Accept-Language follow it, not the machine's locale.
  std::string language;
  std::string bridge_script;                // injected before any page script
  std::vector<std::string> bridge_origins;  // only pages of these origins get it
};

class platform {
 public:
  // A page message (one parsed JSON request) with where it came from and where its replies go.
  using message_handler =
      std::function<void(bridge::json request, bridge::call_origin from, std::shared_ptr<bridge::reply_sink> sink)>;

  virtual ~platform() = default;

  // UI thread.
  result<void> create_main_window(const window_options& options) { return create_main_window_impl(options); }
  // UI thread. Shows the main window and asks for focus; a minimised window stays minimised.
  void show_and_focus_main() { show_and_focus_main_impl(); }
  // Main thread; returns the exit status.
  int run() { return run_impl(); }
  // Any thread.
  void dispatch(std::function<void()> task) { dispatch_impl(std::move(task)); }
  void quit(int status) { quit_impl(status); }
  // Any thread. Opens a URL with the system's default handler.
  result<void> open_external(const std::string& url) { return open_external_impl(url); }

  // Before run().
  void on_page_message(message_handler handler) { m_on_message = std::move(handler); }
  void on_page_load(std::function<void()> handler) { m_on_load = std::move(handler); }

 protected:
  virtual result<void> create_main_window_impl(const window_options& options) = 0;
  virtual void show_and_focus_main_impl() = 0;
  virtual int run_impl() = 0;
  virtual void dispatch_impl(std::function<void()> task) = 0;
  virtual void quit_impl(int status) = 0;
  virtual result<void> open_external_impl(const std::string& url);

  message_handler m_on_message;
  std::function<void()> m_on_load;
};

// The toolkit backend chosen at build time (GTK + WebKitGTK here, WebView2 on Windows).
result<std::unique_ptr<platform>> make_window_platform();
// No window: the bridge is carried as JSON lines over stdin/stdout, for test harnesses.
std::unique_ptr<platform> make_stdio_platform();

}  // namespace doravek::host
