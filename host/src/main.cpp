// Start-up of the desktop host: port, single instance, services, UI server, bridge, main window,
// event loop — in that order. The same on every system; the entry points in entry/ only turn the
// process's command line into UTF-8 arguments.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "doravek/host/application.hpp"
#include "doravek/host/assets.hpp"
#include "doravek/host/config.hpp"
#include "doravek/host/platform.hpp"
#include "doravek/host/single_instance.hpp"
#include "doravek/host/startup.hpp"
#include "doravek/host/ui_server.hpp"
#include "entry/run_host.hpp"
#include "os/os.hpp"

namespace {

using namespace doravek::host;

struct context {
  const asset_table* assets = nullptr;
  std::string policy;
  window_options window;
};

// The context is built on a helper thread with a large stack, as the window shell expects.
std::optional<context> build_context(std::uint16_t port) {
  std::optional<context> out;
  const bool ran = os::run_with_stack(8 * 1024 * 1024, [&] {
    try {
      context c;
      c.assets = &embedded_assets();
      if (!c.assets->find("/index.html")) return;
      c.policy = configured_content_security_policy();
      c.window.label = std::string(config::main_window_label);
      c.window.url = config::content_url(port);
      c.window.title = std::string(config::product_name);
      c.window.language = std::string(config::interface_language);
      c.window.width = config::main_window_width;
      c.window.height = config::main_window_height;
      c.window.min_width = config::main_window_min_width;
      c.window.min_height = config::main_window_min_height;
      c.window.bridge_origins = config::bridge_origins();
      // The embedded page allows the injected script by its build-time hash, so a production build
      // injects it byte for byte; the development server's page sends no such policy.
      c.window.bridge_script = config::development_build
                                   ? config::bridge_script_for(injected_bridge_script(), c.window.bridge_origins)
                                   : std::string(injected_bridge_script());
      if (c.window.bridge_script.empty()) return;
      out = std::move(c);
    } catch (...) {
    }
  });
  if (!ran) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  return out;
}

bool env_flag(const char* name) {
  const char* v = std::getenv(name);
  return v && std::string(v) == "1";
}

std::string env_or(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(fallback);
}

}  // namespace

namespace doravek::host {

int run_host(std::vector<std::string> args) {
  const bool stdio_mode = env_flag("DORAVEK_BRIDGE_STDIO");

  const std::uint16_t port = choose_port(config::port_candidates);

  // The activation handler runs on the receiver thread; it hops to the UI thread through `ui`.
  platform* ui = nullptr;
  application* app = nullptr;
  std::mutex activation_mutex;
  auto on_activation = [&](std::vector<std::string> forwarded, std::string cwd) {
    std::lock_guard lock(activation_mutex);
    if (!ui || !app) return;
    ui->dispatch([app, forwarded = std::move(forwarded), cwd = std::move(cwd)] { app->handle_activation(forwarded, cwd); });
  };
  auto instance = single_instance::acquire(format_forwarded(os::current_directory(), args), on_activation);
  if (!instance) {
    std::fprintf(stderr, "[single-instance] %s\n", instance.error().message.c_str());
  } else if ((*instance)->current_role() == single_instance::role::forwarded) {
    return 0;
  }

  std::optional<context> ctx = build_context(port);
  if (!ctx) {
    std::fprintf(stderr, "Doravek AI could not build its application context.\n");
    return 101;
  }

  std::unique_ptr<platform> shell;
  if (stdio_mode) {
    shell = make_stdio_platform();
  } else {
    auto made = make_window_platform();
    if (!made) {
      std::fprintf(stderr, "%s\n", made.error().message.c_str());
      return 1;
    }
    shell = std::move(*made);
  }

  host_services services;
  services.open_external = [&shell](const std::string& url) { return shell->open_external(url); };
  services.exit = [&shell](int status) { shell->quit(status); };
  services.show_main = [&shell] { shell->show_and_focus_main(); };
  services.restart = [&]() -> doravek::result<void> {
    // The next copy must not find this one still holding the single-instance lock.
    if (instance) (*instance)->release();
    if (!os::start_process(os::own_executable(), std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end())))
      return doravek::fail("restart.spawn", "host", "Uygulama yeniden başlatılamadı.");
    shell->quit(0);
    return {};
  };
  services.update.endpoint = config::update_endpoint();
  services.update.public_key = std::string(config::update_public_key);
  services.update.current_version = std::string(config::version);
  services.update.target = std::string(config::update_target);
  if (stdio_mode) {
    // Test harnesses point the updater at a loopback server and a key they made.
    services.update.endpoint = env_or("DORAVEK_UPDATE_ENDPOINT", services.update.endpoint);
    services.update.public_key = env_or("DORAVEK_UPDATE_PUBKEY", services.update.public_key);
    services.update.allow_plain_http = services.update.endpoint.rfind("http://127.0.0.1:", 0) == 0 ||
                                       services.update.endpoint.rfind("http://localhost:", 0) == 0;
  }

  application application_state(std::move(services), args);
  {
    std::lock_guard lock(activation_mutex);
    ui = shell.get();
    app = &application_state;
  }

  // A development build's window loads the development server, so the bundle is not served.
  std::unique_ptr<ui_server> server;
  if (!config::development_build) {
    auto started = ui_server::start({.host = "localhost", .port = port, .assets = ctx->assets, .policy = ctx->policy});
    if (started) server = std::move(*started);
    else std::fprintf(stderr, "[ui-server] %s\n", started.error().message.c_str());
  }

  bridge::dispatcher table;
  if (auto registered = application_state.register_commands(table); !registered) {
    std::fprintf(stderr, "[bridge] %s\n", registered.error().message.c_str());
    return 101;
  }
  shell->on_page_message([&table](bridge::json request, bridge::call_origin from, std::shared_ptr<bridge::reply_sink> sink) {
    table.dispatch(request, std::move(from), std::move(sink));
  });
  shell->on_page_load([&application_state] { application_state.page_loaded(); });

  if (auto window = shell->create_main_window(ctx->window); !window) {
    std::fprintf(stderr, "[pencere] %s\n", window.error().message.c_str());
    return 1;
  }
  if (stdio_mode) {
    bridge::json ready{{"ready", true}, {"port", port}, {"url", ctx->window.url}, {"pid", os::process_id()},
                       {"commands", table.names()}};
    std::printf("%s\n", ready.dump().c_str());
    std::fflush(stdout);
  }
  int status = shell->run();
  {
    std::lock_guard lock(activation_mutex);
    ui = nullptr;
    app = nullptr;
  }
  if (server) server->stop();
  // Download and check threads may still be running; ending here skips tearing down what they use.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace doravek::host
