/* The reference for the desktop window's cold start: a bare GTK window with a WebKitGTK web view of
 * the same size, loading a minimal page, with nothing of ours in it. It prints the moment of the
 * page's first contentful paint (milliseconds since the epoch, as the page's clock reads it) and
 * exits, so a runner can measure process start to first paint against the real window.
 *   bare_window [page url]   (a one-line page is used without an address)
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <string.h>

/* Waits for the paint entry, then posts its absolute time. */
static const char *paint_probe =
    "new PerformanceObserver(function (list, observer) {"
    "  var entry = list.getEntriesByName('first-contentful-paint')[0];"
    "  if (!entry) return;"
    "  observer.disconnect();"
    "  window.webkit.messageHandlers.painted.postMessage(String(performance.timeOrigin + entry.startTime));"
    "}).observe({ type: 'paint', buffered: true });";

static void on_painted(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("[bare] ilk boyama %s\n", text);
  fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  WebKitUserScript *script = webkit_user_script_new(paint_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, "painted");
  g_signal_connect(content, "script-message-received::painted", G_CALLBACK(on_painted), NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1380, 880);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  if (argc > 1)
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  else
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><meta charset=utf-8><p>Doravek AI</p>",
                              "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
