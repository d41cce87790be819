// /functions/v1/<name>: scripted answers registered by tests, procedures in the `functions`
// schema, and the assistant's functions (assistant/assistant_functions.hpp).
//
// Adding a server function: write `CREATE FUNCTION functions."<name>"(payload jsonb) RETURNS jsonb`
// in a migration. It runs as the caller's role with the caller's claims, like a table request; a
// `RAISE EXCEPTION '<Turkish text>' USING HINT = '<code>'` becomes {error, code} with status 401
// for login_required, 403 for role and banned, else 400.
#include <chrono>
#include <thread>

#include "app.hpp"
#include "assistant/assistant_functions.hpp"
#include "caselaw/functions.hpp"
#include "petition/drafting.hpp"
#include "realtime.hpp"
#include "rest_query.hpp"
#include "search/search_function.hpp"

namespace doravek::backend {

namespace {

using json = nlohmann::json;

void function_error(httplib::Response& res, int status, const std::string& message, const std::string& code) {
  json body = {{"error", message}};
  if (!code.empty()) body["code"] = code;
  reply_json(res, status, body);
}

std::string event_block(const json& event) { return "data: " + event.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n"; }

void serve_fixture(httplib::Response& res, const json& spec) {
  const int status = spec.contains("status") && spec["status"].is_number_integer() ? spec["status"].get<int>() : 200;
  if (spec.contains("headers") && spec["headers"].is_object())
    for (auto it = spec["headers"].begin(); it != spec["headers"].end(); ++it)
      if (it.value().is_string()) res.set_header(it.key().c_str(), it.value().get<std::string>());
  if (spec.contains("events") && spec["events"].is_array()) {
    res.status = status;
    res.set_header("Cache-Control", "no-cache");
    const json events = spec["events"];
    const long cut_after = spec.contains("cut_after") && spec["cut_after"].is_number_integer() ? spec["cut_after"].get<long>() : -1;
    res.set_chunked_content_provider("text/event-stream", [events, cut_after, next = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
      // The connection is reset without the closing chunk: the client sees a cut.
      if (cut_after >= 0 && next >= static_cast<std::size_t>(cut_after)) {
        abort_current_connection();
        return false;
      }
      if (next >= events.size()) {
        sink.done();
        return true;
      }
      const json& event = events[next++];
      if (event.is_object() && event.contains("delay_ms") && event["delay_ms"].is_number())
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long>(event["delay_ms"].get<long>(), 60000)));
      std::string block;
      if (event.is_object() && event.contains("raw") && event["raw"].is_string()) block = event["raw"].get<std::string>();
      else if (event.is_object() && event.contains("data")) block = event_block(event["data"]);
      else block = event_block(event);
      return sink.write(block.data(), block.size());
    });
    return;
  }
  if (spec.contains("body") && spec["body"].is_string()) {
    res.status = status;
    const bool typed = spec.contains("content_type") && spec["content_type"].is_string();
    res.set_content(spec["body"].get<std::string>(), typed ? spec["content_type"].get<std::string>() : "text/plain; charset=utf-8");
    return;
  }
  reply_json(res, status, spec.contains("json") ? spec["json"] : json::object());
}

// Runs functions."<name>"(payload) when such a procedure exists; false when it does not.
bool run_sql_function(app& a, const request_identity& who, const std::string& name, const json& body, httplib::Response& res) {
  std::string failure;
  {
    auto admin = a.admin.acquire(failure);
    if (!admin) {
      function_error(res, 503, "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.", "");
      return true;
    }
    db_error e;
    auto found = (*admin)->exec("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                "WHERE n.nspname = 'functions' AND p.proname = $1", {name}, e);
    if (!found || found->size() == 0) return false;
  }
  auto lease = a.api.acquire(failure);
  if (!lease) {
    function_error(res, 503, "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.", "");
    return true;
  }
  auto& conn = **lease;
  db_error e;
  std::optional<db_rows> r;
  if (conn.exec_simple("BEGIN", e) &&
      conn.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), set_config('request.jwt.claim.sub', $3, true)",
                {who.role, who.claims.dump(), who.user_id}, e) &&
      (r = conn.exec("SELECT (functions." + quote_ident(name) + "($1::jsonb))::text", {body.dump()}, e)) &&
      conn.exec_simple("COMMIT", e)) {
    reply_raw_json(res, 200, r->size() && !r->is_null(0, 0) ? r->get(0, 0) : "null");
    return true;
  }
  db_error ignored;
  conn.exec_simple("ROLLBACK", ignored);
  const std::string code = e.sqlstate == "P0001" ? e.hint : (e.sqlstate == "42501" ? "role" : "");
  const int status = code == "login_required" ? 401 : (code == "role" || code == "banned") ? 403 : e.sqlstate == "P0001" ? 400 : 500;
  function_error(res, status, e.sqlstate == "P0001" ? e.message : "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.", code);
  if (status == 500) log_line("functions", name + ": " + e.message);
  return true;
}

void handle_function(app& a, const httplib::Request& req, httplib::Response& res, const std::string& name) {
  std::string why;
  auto who = identify(a, req, why);
  if (!who) {
    if (why == "expired") return function_error(res, 401, "Oturumunuzun süresi doldu, lütfen tekrar deneyin.", "login_required");
    return function_error(res, 401, "Geçersiz oturum anahtarı.", why == "missing" ? "" : "login_required");
  }
  json body = req.body.empty() ? json::object() : parse_body_json(req.body);
  if (body.is_discarded()) return function_error(res, 400, "İstek gövdesi geçerli JSON değil.", "bad_json");
  a.record_call({name, body, who->role, who->user_id, unix_now()});
  if (auto spec = a.take_fixture(name, body)) return serve_fixture(res, *spec);
  if (search::handle_function(a, *who, name, body, res)) return;
  if (run_sql_function(a, *who, name, body, res)) return;
  if (caselaw::handle_function(a, *who, name, body, res)) return;
  if (assistant::is_assistant_function(name)) return assistant::serve_assistant_function(a, *who, name, body, res);
  if (petition::is_petition_function(name)) return petition::serve_petition_function(a, *who, body, res);
  function_error(res, 404, "Sunucu işlevi bulunamadı: " + name, "not_found");
}

bool require_service(const app& a, const httplib::Request& req, httplib::Response& res) {
  std::string why;
  auto who = identify(a, req, why);
  if (who && who->role == "service_role") return true;
  reply_json(res, 401, {{"error", "Bu uç yalnızca servis anahtarıyla kullanılır."}, {"code", "service_role_required"}});
  return false;
}

}  // namespace

void register_function_routes(httplib::Server& server, app& a) {
  server.Post(R"(/functions/v1/([A-Za-z0-9_\-]+))", [&a](const httplib::Request& req, httplib::Response& res) {
    handle_function(a, req, res, req.matches[1]);
  });
}

void register_admin_routes(httplib::Server& server, app& a) {
  server.Post("/admin/v1/fixtures", [&a](const httplib::Request& req, httplib::Response& res) {
    if (!require_service(a, req, res)) return;
    auto spec = parse_body_json(req.body);
    if (!spec.is_object() || !spec.contains("name") || !spec["name"].is_string())
      return reply_json(res, 400, {{"error", "name alanı olan bir JSON nesnesi gerekli."}});
    fixture f{spec["name"], spec, spec.contains("times") && spec["times"].is_number_integer() ? spec["times"].get<int>() : -1};
    a.add_fixture(std::move(f));
    reply_json(res, 201, {{"ok", true}});
  });
  server.Delete("/admin/v1/fixtures", [&a](const httplib::Request& req, httplib::Response& res) {
    if (!require_service(a, req, res)) return;
    a.clear_fixtures(req.get_param_value("name"));
    res.status = 204;
  });
  server.Get("/admin/v1/function-calls", [&a](const httplib::Request& req, httplib::Response& res) {
    if (!require_service(a, req, res)) return;
    json out = json::array();
    for (const auto& c : a.calls_for(req.get_param_value("name")))
      out.push_back({{"name", c.name}, {"body", c.body}, {"role", c.role}, {"user_id", c.user_id}, {"at", c.at}});
    reply_json(res, 200, out);
  });
  server.Get("/admin/v1/retrieval", [&a](const httplib::Request& req, httplib::Response& res) {
    if (!require_service(a, req, res)) return;
    auto count = [&](const char* key, std::size_t fallback) {
      const std::string v = req.get_param_value(key);
      return v.empty() ? fallback : static_cast<std::size_t>(std::strtoul(v.c_str(), nullptr, 10));
    };
    std::string failure;
    const auto found = assistant::retrieval_probe(a, req.get_param_value("q"), count("statutes", 10), count("decisions", 3), failure);
    if (found.is_null()) return reply_json(res, 500, {{"error", failure}});
    reply_json(res, 200, found);
  });
  server.Get("/admin/v1/auth-codes", [&a](const httplib::Request& req, httplib::Response& res) {
    if (!require_service(a, req, res)) return;
    std::string email = req.get_param_value("email");
    std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
    json out = json::array();
    for (const auto& c : a.codes_for(email))
      out.push_back({{"email", c.email}, {"type", c.type}, {"code", c.code}, {"token_hash", c.token_hash}, {"at", c.at}});
    reply_json(res, 200, out);
  });
}

}  // namespace doravek::backend
