// doravek-backend: the local stand-in for the hosted backend. Settings come from the environment
// (see app.cpp); on start it applies migrations, loads the catalogue and serves on loopback.
#include <sodium.h>

#include <sys/socket.h>

#include <csignal>
#include <cstring>
#include <iostream>

#include "app.hpp"
#include "elastic_task_queue.hpp"
#include "realtime.hpp"
#include "calendar/feed_route.hpp"
#include "storage/storage_routes.hpp"

using namespace doravek::backend;

namespace {

httplib::Server* running_server = nullptr;

void on_signal(int) {
  if (running_server) running_server->stop();
}

bool is_auth_path(const std::string& path) { return path.rfind("/auth/v1", 0) == 0; }
bool is_storage_path(const std::string& path) { return path.rfind("/storage/v1", 0) == 0; }
bool is_function_path(const std::string& path) { return path.rfind("/functions/v1", 0) == 0 || path.rfind("/admin/v1", 0) == 0; }

// Bodies for failures the router produces itself (no route, oversize body, bad request line), in
// the shape of the service the path belongs to.
void fill_error_body(const httplib::Request& req, httplib::Response& res) {
  if (!res.body.empty() || res.status < 400) return;
  std::string message = res.status == 413 ? "Payload Too Large" : res.status == 404 ? "Not Found" : "Bad Request";
  if (is_auth_path(req.path)) {
    const std::string code = res.status == 413 ? "request_too_large" : res.status == 404 ? "not_found" : "bad_request";
    res.set_content(nlohmann::json({{"code", code}, {"error_code", code}, {"msg", message}}).dump(), "application/json; charset=utf-8");
  } else if (is_storage_path(req.path)) {
    const std::string text = res.status == 413 ? "Dosya izin verilen boyutu aşıyor." : res.status == 404 ? "Bulunamadı." : "İstek geçersiz.";
    res.set_content(nlohmann::json({{"statusCode", std::to_string(res.status)}, {"error", message}, {"message", text}}).dump(),
                    "application/json; charset=utf-8");
  } else if (is_function_path(req.path)) {
    const std::string text = res.status == 413 ? "İstek çok büyük." : res.status == 404 ? "Bulunamadı." : "İstek geçersiz.";
    res.set_content(nlohmann::json({{"error", text}}).dump(), "application/json; charset=utf-8");
  } else {
    const std::string code = res.status == 413 ? "PGRST413" : res.status == 404 ? "PGRST125" : "PGRST100";
    if (res.status == 404) message = "Invalid path specified in request URL";
    res.set_content(nlohmann::json({{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}}).dump(),
                    "application/json; charset=utf-8");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) {
    std::cerr << "[backend] libsodium başlatılamadı" << std::endl;
    return 1;
  }
  std::string problem;
  auto cfg = load_settings(problem);
  if (!cfg) {
    std::cerr << "[backend] ayarlar geçersiz: " << problem << std::endl;
    return 2;
  }
  app a(*cfg);
  if (argc > 1 && std::strcmp(argv[1], "--print-keys") == 0) {
    std::cout << nlohmann::json({{"anonKey", a.anon_key()}, {"serviceKey", a.service_key()}}).dump() << std::endl;
    return 0;
  }
  if (!migrate(a, problem) || !load_catalogue(a, problem)) {
    std::cerr << "[backend] veritabanı hazırlanamadı: " << problem << std::endl;
    return 3;
  }

  auto server_ptr = make_server(a);
  httplib::Server& server = *server_ptr;
  // A worker per open connection, as many as there are (within a cap), instead of a fixed pool
  // that makes new clients wait behind idle keep-alive and realtime connections.
  server.new_task_queue = [] { return new elastic_task_queue({}); };
  server.set_payload_max_length(a.cfg.max_body);
  server.set_read_timeout(30, 0);
  server.set_keep_alive_timeout(30);
  // Never announce "Connection: close" on a response: some clients then take a torn event stream
  // for a finished one. Idle connections still close after the timeout.
  server.set_keep_alive_max_count(std::size_t{1} << 30);
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                              {"Access-Control-Expose-Headers", "Content-Range, Range-Unit, X-Supabase-Api-Version"}});
  server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers",
                   "authorization, x-client-info, apikey, content-type, prefer, range, range-unit, accept, accept-profile, "
                   "content-profile, x-supabase-api-version, x-retry-count, x-region, x-upsert, x-metadata, cache-control");
    res.set_header("Access-Control-Max-Age", "600");
    res.status = 204;
  });
  register_auth_routes(server, a);
  register_rest_routes(server, a);
  register_function_routes(server, a);
  register_admin_routes(server, a);
  storage::register_storage_routes(server, a);
  calendar::register_feed_route(server, a);
  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "bilinmeyen hata";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log_line("backend", req.method + " " + req.path + " işlenemedi: " + what);
    res.status = 500;
    res.body.clear();
    if (is_auth_path(req.path))
      reply_json(res, 500, {{"code", "unexpected_failure"}, {"error_code", "unexpected_failure"}, {"msg", "Unexpected failure"}});
    else if (is_function_path(req.path))
      reply_json(res, 500, {{"error", "Sunucuda bir sorun oluştu, lütfen tekrar deneyin."}});
    else
      reply_json(res, 500, {{"code", "PGRST000"}, {"message", "Internal server error"}, {"details", nullptr}, {"hint", nullptr}});
  });
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) { fill_error_body(req, res); });

  // The library's default adds SO_REUSEPORT, which lets a second gateway share a taken port and
  // split its connections with the first; a taken port must fail to bind instead.
  int listening = -1;
  server.set_socket_options([&listening](int sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listening = sock;
  });
  int port = a.cfg.port;
  if (port == 0) {
    port = server.bind_to_any_port(a.cfg.listen_host);
  } else if (!server.bind_to_port(a.cfg.listen_host, port)) {
    port = -1;
  }
  // Debian's cpp-httplib is built to listen with a backlog of 5: a burst of clients connecting at
  // once overflows it, and each dropped connection attempt costs its client a one-second retry.
  // Listening again on the bound socket only widens the queue.
  if (port > 0 && listening >= 0) ::listen(listening, SOMAXCONN);
  if (port <= 0) {
    std::cerr << "[backend] " << a.cfg.listen_host << ":" << a.cfg.port << " dinlenemiyor" << std::endl;
    return 4;
  }
  a.cfg.port = port;
  running_server = &server;
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::cout << "[backend] hazır http://" << a.cfg.listen_host << ":" << port << std::endl;
  log_line("backend", "dinleniyor: http://" + a.cfg.listen_host + ":" + std::to_string(port));
  server.listen_after_bind();
  log_line("backend", "durdu");
  return 0;
}
