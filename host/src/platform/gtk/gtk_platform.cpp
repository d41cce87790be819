// GTK 3 + WebKitGTK 4.1 backend: the main window with its web view, the script-message channel of
// the bridge, and the UI-thread hop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "doravek/host/bridge/page_key.hpp"
#include "doravek/host/config.hpp"
#include "doravek/host/platform.hpp"
#include "platform/gtk/gtk_utils.hpp"

namespace doravek::host {

namespace {

void run_on_ui_thread(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        try {
          (*static_cast<std::function<void()>*>(data))();
        } catch (...) {
          std::fprintf(stderr, "[pencere] beklenmeyen hata\n");
        }
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Replies for one loaded page. A sink outlives its page only as a dead end, so a late answer can
// never reach the next page's calls (their ids start again at 1).
class page_sink : public bridge::reply_sink, public std::enable_shared_from_this<page_sink> {
 public:
  explicit page_sink(WebKitWebView* view) : m_view(view) {
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&m_view));
  }
  ~page_sink() override {
    if (m_view) g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
  }
  void close() { m_open = false; }

  void send(const bridge::json& message) override {
    std::string script = "window.__DORAVEK_HOST__&&window.__DORAVEK_HOST__.__receive(" +
                         message.dump(-1, ' ', false, bridge::json::error_handler_t::replace) + ")";
    auto self = shared_from_this();
    run_on_ui_thread([self, script = std::move(script)] {
      if (!self->m_open || !self->m_view) return;
      webkit_web_view_evaluate_javascript(self->m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }


 private:
  WebKitWebView* m_view;
  std::atomic<bool> m_open{true};
};

class gtk_platform final : public platform {
 public:
  ~gtk_platform() override {
    if (m_sink) m_sink->close();
  }

 protected:
  result<void> create_main_window_impl(const window_options& options) override {
    m_label = options.label;
    if (!options.language.empty()) {
      // WebKitGTK takes its locale from here, not from the document's lang attribute; without it a
      // date field shows the machine's order (month first under a C or English locale).
      const char* languages[] = {options.language.c_str(), nullptr};
      webkit_web_context_set_preferred_languages(webkit_web_context_get_default(), languages);
    }
    g_object_ptr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // WebKit's URL patterns carry no port, so they narrow to the hosts; the script itself and the
    // dispatcher check the full origin.
    std::vector<std::string> patterns;
    for (const auto& origin : options.bridge_origins) {
      std::string pattern = origin.substr(0, origin.rfind(':')) + "/*";
      if (origin.rfind(':') <= origin.find("://")) pattern = origin + "/*";
      if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
    }
    std::vector<const char*> allow;
    for (const auto& p : patterns) allow.push_back(p.c_str());
    allow.push_back(nullptr);
    m_page_key = bridge::new_page_key();
    if (m_page_key.empty()) return fail("window.key", "pencere", "Köprü anahtarı üretilemedi.");
    const std::string key_script = bridge::page_key_script(m_page_key, options.bridge_origins);
    for (const std::string* source : {&key_script, &options.bridge_script}) {
      WebKitUserScript* script =
          webkit_user_script_new(source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
      webkit_user_content_manager_add_script(content.get(), script);
      webkit_user_script_unref(script);
    }
    webkit_user_content_manager_register_script_message_handler(content.get(), "doravek");
    g_signal_connect(content.get(), "script-message-received::doravek", G_CALLBACK(&gtk_platform::on_script_message), this);

    m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content.get()));
    // Diagnostics: the page's console on stdout, and a bridge round trip after each load.
    if (const char* console = g_getenv("DORAVEK_WEB_CONSOLE"); console && g_str_equal(console, "1")) {
      m_diagnostics = true;
      webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(m_view), TRUE);
    }
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&gtk_platform::on_load_changed), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(&gtk_platform::on_load_failed), this);
    new_page_sink();

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), options.width, options.height);
    GdkGeometry hints{};
    hints.min_width = options.min_width;
    hints.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* p = static_cast<gtk_platform*>(self);
                       p->m_window = nullptr;
                       gtk_main_quit();
                     }),
                     this);
    webkit_web_view_load_uri(m_view, options.url.c_str());
    gtk_widget_show_all(m_window);
    return {};
  }

  void show_and_focus_main_impl() override {
    if (!m_window) return;
    gtk_widget_show(m_window);
    GdkWindow* gdk = gtk_widget_get_window(m_window);
    // A minimised window stays minimised; focus is only asked for a visible one.
    if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED)) return;
    gtk_window_present(GTK_WINDOW(m_window));
  }

  int run_impl() override {
    gtk_main();
    return m_status;
  }

  void dispatch_impl(std::function<void()> task) override { run_on_ui_thread(std::move(task)); }

  void quit_impl(int status) override {
    m_status = status;
    run_on_ui_thread([] { gtk_main_quit(); });
  }

 private:
  template <typename T>
  using g_object_ptr = gtk::g_object_ptr<T>;

  void new_page_sink() {
    if (m_sink) m_sink->close();
    m_sink = std::make_shared<page_sink>(m_view);
  }

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* js, gpointer user) {
    auto* self = static_cast<gtk_platform*>(user);
    if (!self->m_on_message || !self->m_view) return;
    JSCValue* value = webkit_javascript_result_get_js_value(js);
    if (!jsc_value_is_string(value)) return;
    gtk::g_char_ptr text(jsc_value_to_string(value));
    bridge::json request = bridge::json::parse(text.get(), nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded()) return;
    // The channel does not say which frame posted; only the main frame's bridge script holds the key.
    const bool main_frame = bridge::take_page_key(request, self->m_page_key);
    const char* uri = webkit_web_view_get_uri(self->m_view);
    bridge::call_origin from{self->m_label, config::origin_of(uri ? uri : ""), main_frame};
    self->m_on_message(std::move(request), std::move(from), self->m_sink);
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer user) {
    auto* self = static_cast<gtk_platform*>(user);
    if (event == WEBKIT_LOAD_COMMITTED) {
      self->new_page_sink();
      if (self->m_on_load) self->m_on_load();
    } else if (event == WEBKIT_LOAD_FINISHED) {
      const char* uri = webkit_web_view_get_uri(view);
      std::fprintf(stderr, "[pencere] yüklendi %s\n", uri ? uri : "");
      if (self->m_diagnostics) {
        static constexpr const char* probe =
            "(function () {"
            " var host = window.__DORAVEK_HOST__;"
            " if (!host) console.log('[pencere] köprü yok');"
            " else host.invoke('appVersion', {}).then(function (v) { console.log('[pencere] köprü ' + v); },"
            "   function (e) { console.log('[pencere] köprü hata ' + e); });"
            // The first contentful paint as the page's clock reads it (milliseconds since the epoch),
            // for start-up measurements against a bare web view.
            " new PerformanceObserver(function (list, observer) {"
            "   var entry = list.getEntriesByName('first-contentful-paint')[0];"
            "   if (!entry) return;"
            "   observer.disconnect();"
            "   console.log('[pencere] ilk boyama ' + (performance.timeOrigin + entry.startTime));"
            " }).observe({ type: 'paint', buffered: true });"
            " var tries = 0;"
            " (function wait() {"
            "   var root = document.getElementById('root');"
            "   if (root && root.childElementCount > 0) console.log('[pencere] arayüz hazır');"
            "   else if (++tries < 150) setTimeout(wait, 100);"
            "   else console.log('[pencere] arayüz boş');"
            " })();"
            "})()";
        webkit_web_view_evaluate_javascript(view, probe, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    std::fprintf(stderr, "[pencere] yüklenemedi %s: %s\n", uri ? uri : "", error ? error->message : "");
    return FALSE;  // the web view shows its own error page
  }

  std::string m_label;
  std::string m_page_key;
  GtkWidget* m_window = nullptr;
  WebKitWebView* m_view = nullptr;
  std::shared_ptr<page_sink> m_sink;
  bool m_diagnostics = false;
  int m_status = 0;
};

}  // namespace

result<std::unique_ptr<platform>> make_window_platform() {
  if (!gtk_init_check(nullptr, nullptr))
    return fail("window.no_display", "pencere",
                "Ekran bulunamadı. Ekransız bir makinede şöyle çalıştırın:  xvfb-run -a build/host/doravek");
  return std::unique_ptr<platform>(new gtk_platform());
}

}  // namespace doravek::host
