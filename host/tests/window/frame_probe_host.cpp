// The desktop window as the frame test needs it: the product's window backend, injected scripts,
// page key and command table, loading a page the test serves on one of the host's origins (the
// embedded interface has no frames the test could drive). External opens are written to stderr
// instead of reaching a desktop session.
//   frame_probe_host <page url>
#include <cstdio>

#include "doravek/host/application.hpp"
#include "doravek/host/assets.hpp"
#include "doravek/host/config.hpp"
#include "doravek/host/platform.hpp"

using namespace doravek::host;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_probe_host <page url>\n");
    return 2;
  }
  const std::string url = argv[1];
  auto made = make_window_platform();
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().message.c_str());
    return 1;
  }
  std::unique_ptr<platform> shell = std::move(*made);

  host_services services;
  services.open_external = [](const std::string& opened) -> doravek::result<void> {
    std::fprintf(stderr, "[sınama] dışarıda açıldı %s\n", opened.c_str());
    return {};
  };
  application app(std::move(services), {"doravek"});
  bridge::dispatcher table;
  if (auto registered = app.register_commands(table); !registered) return 1;
  shell->on_page_message([&table](bridge::json request, bridge::call_origin from, std::shared_ptr<bridge::reply_sink> sink) {
    table.dispatch(request, std::move(from), std::move(sink));
  });
  shell->on_page_load([&app] { app.page_loaded(); });

  window_options window{.label = std::string(config::main_window_label),
                        .url = url,
                        .title = std::string(config::product_name),
                        .width = config::main_window_width,
                        .height = config::main_window_height,
                        .min_width = config::main_window_min_width,
                        .min_height = config::main_window_min_height,
                        .bridge_script = std::string(injected_bridge_script()),
                        .bridge_origins = config::bridge_origins()};
  if (auto created = shell->create_main_window(window); !created) {
    std::fprintf(stderr, "%s\n", created.error().message.c_str());
    return 1;
  }
  return shell->run();
}
