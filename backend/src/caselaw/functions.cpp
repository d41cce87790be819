#include "caselaw/functions.hpp"

#include <functional>

#include "caselaw/archive_search.hpp"
#include "caselaw/decision_digest.hpp"
#include "doravek/text/utf.hpp"

#include "caselaw/model_answers.hpp"
#include "llm/llm_client.hpp"

namespace doravek::backend::caselaw {
namespace {

void reply_error(httplib::Response& res, int status, const std::string& message, const std::string& code = "") {
  json body = {{"error", message}};
  if (!code.empty()) body["code"] = code;
  reply_json(res, status, body);
}

const char* const server_trouble = "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.";

// Runs `work` in one transaction as the caller, so row-level security decides what is read.
bool as_caller(app& a, const request_identity& who, const std::function<bool(db_connection&, db_error&)>& work, db_error& error) {
  std::string failure;
  auto lease = a.api.acquire(failure);
  if (!lease) {
    error.message = failure;
    return false;
  }
  auto& conn = **lease;
  if (conn.exec_simple("BEGIN", error) &&
      conn.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), set_config('request.jwt.claim.sub', $3, true)",
                {who.role, who.claims.dump(), who.user_id}, error) &&
      work(conn, error) && conn.exec_simple("COMMIT", error))
    return true;
  db_error ignored;
  conn.exec_simple("ROLLBACK", ignored);
  return false;
}

// The answer of a search is also left in the recovery table under the client's id, so a search
// whose connection dropped can be collected; such rows are swept after ten minutes.
void keep_for_recovery(app& a, const request_identity& who, const std::string& id, const json& answer) {
  if (!is_uuid(id) || who.role != "authenticated" || !is_uuid(who.user_id)) return;
  std::string failure;
  auto admin = a.admin.acquire(failure);
  if (!admin) return;
  db_error e;
  (*admin)->exec("DELETE FROM public.sohbet_kurtarma WHERE metin IS NULL AND veri ? 'results' AND created_at < now() - interval '10 minutes'", {}, e);
  if (!(*admin)->exec("INSERT INTO public.sohbet_kurtarma (mesaj_id, user_id, veri) VALUES ($1::uuid, $2::uuid, $3::jsonb) "
                      "ON CONFLICT (mesaj_id) DO NOTHING",
                      {id, who.user_id, answer.dump(-1, ' ', false, json::error_handler_t::replace)}, e))
    log_line("search", "kurtarma satırı yazılamadı: " + e.message);
}

void archive_search(app& a, const request_identity& who, const json& body, httplib::Response& res) {
  if (who.role != "authenticated") return reply_error(res, 401, "Giriş gerekli.", "login_required");
  archive_query q;
  q.query = string_field(body, "query");
  q.doc_text = text::utf16_slice(string_field(body, "doc_text"), 0, 20000);
  if (body.contains("filters") && body["filters"].is_object()) q.filters = body["filters"];
  if (body.contains("limit") && body["limit"].is_number_integer()) q.limit = body["limit"].get<int>();
  std::optional<archive_answer> found;
  db_error error;
  const bool ok = as_caller(a, who, [&](db_connection& conn, db_error& e) {
    found = search_archive(conn, q, istanbul_year(), e);
    return found.has_value();
  }, error);
  if (!ok || !found) {
    log_line("search", "arşiv araması başarısız: " + error.message);
    return reply_error(res, 500, server_trouble);
  }
  json answer = {{"results", found->results},   {"live_recommended", false},      {"mode", "arsiv"},
                 {"inferred_filters", found->inferred}, {"tazelik", nullptr},      {"yerlesik_ictihat", json::array()},
                 {"taraf", nullptr},            {"karsi_yon", json::array()},     {"notice", found->notice.empty() ? json() : json(found->notice)},
                 {"derived_query", found->derived_query.empty() ? json() : json(found->derived_query)}};
  keep_for_recovery(a, who, string_field(body, "isId"), answer);
  reply_json(res, 200, answer);
}

std::string event_block(const json& event) { return "data: " + event.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n"; }

void reply_events(httplib::Response& res, std::vector<json> events) {
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  std::string body;
  for (const auto& e : events) body += event_block(e);
  res.set_content(body, "text/event-stream");
}

// The decisions a question is about: the selected ones, else the first of the earlier results.
std::vector<std::string> question_ids(const json& body) {
  std::vector<std::string> ids;
  for (const char* key : {"selectedIds", "priorResultIds"}) {
    if (body.contains(key) && body[key].is_array())
      for (const auto& id : body[key])
        if (id.is_string() && is_uuid(id.get<std::string>()) && ids.size() < 8) ids.push_back(id.get<std::string>());
    if (!ids.empty()) {
      if (std::string(key) == "priorResultIds" && ids.size() > 3) ids.resize(3);
      break;
    }
  }
  return ids;
}

std::optional<json> read_decisions(app& a, const request_identity& who, const std::vector<std::string>& ids, db_error& error) {
  json decisions = json::array();
  const bool ok = as_caller(a, who, [&](db_connection& conn, db_error& e) {
    json list = ids;
    const auto rows = conn.exec(
        "SELECT coalesce(jsonb_agg(to_jsonb(d) - 'search_vector' ORDER BY array_position($1::uuid[], d.id)), '[]'::jsonb)::text "
        "FROM public.court_decisions d WHERE d.id = ANY ($1::uuid[])",
        {"{" + [&] { std::string s; for (const auto& id : ids) s += (s.empty() ? "" : ",") + id; return s; }() + "}"}, e);
    if (!rows) return false;
    decisions = json::parse(rows->get(0, 0), nullptr, false);
    return decisions.is_array();
  }, error);
  if (!ok) return std::nullopt;
  return decisions;
}

void chat(app& a, const request_identity& who, const json& body, httplib::Response& res) {
  if (who.role != "authenticated") return reply_error(res, 401, "Giriş gerekli.", "login_required");
  const std::string question = text::utf16_slice(string_field(body, "query"), 0, 20000);
  db_error error;
  const auto decisions = read_decisions(a, who, question_ids(body), error);
  if (!decisions) {
    log_line("chat", "kararlar okunamadı: " + error.message);
    return reply_error(res, 500, server_trouble);
  }
  if (llm::configured(a.cfg)) return chat_with_model(a, body, question, *decisions, res);
  reply_events(res, source_digest_events(question, *decisions));
}

void think(app& a, const request_identity& who, const json& body, httplib::Response& res) {
  if (who.role != "authenticated") return reply_error(res, 401, "Giriş gerekli.", "login_required");
  // Without a model the step ends at once; the search itself goes on.
  if (!llm::configured(a.cfg)) return reply_events(res, {llm::not_configured_event()});
  think_with_model(a, body, res);
}

void summary(app& a, const request_identity& who, const json& body, httplib::Response& res) {
  if (who.role != "authenticated") return reply_error(res, 401, "Giriş gerekli.", "login_required");
  // Without a model there is no summary; the pane says so.
  if (!llm::configured(a.cfg)) return reply_json(res, 200, {{"summary", ""}});
  std::string content = text::utf16_slice(string_field(body, "content"), 0, 30000);
  if (const std::string id = string_field(body, "id"); is_uuid(id)) {
    db_error error;
    const auto found = read_decisions(a, who, {id}, error);
    if (!found) return reply_error(res, 500, server_trouble);
    if (!found->empty() && (*found)[0].contains("content") && (*found)[0]["content"].is_string()) content = (*found)[0]["content"];
  }
  summary_with_model(a, content, res);
}

}  // namespace

bool handle_function(app& a, const request_identity& who, const std::string& name, const json& body, httplib::Response& res) {
  if (name == "morun-search") {
    const std::string type = string_field(body, "type");
    if (!type.empty() && type != "karar") return false;
    if (body.contains("live") && body["live"] == true)
      // The courts' own portals cannot be reached from here: a live search finds nothing new.
      return reply_json(res, 200, {{"results", json::array()}, {"live_kind", "none"}, {"live_source", "yok"}, {"live_order", json::array()}}), true;
    archive_search(a, who, body, res);
    return true;
  }
  if (name == "morun-chat") return chat(a, who, body, res), true;
  if (name == "morun-think") return think(a, who, body, res), true;
  if (name == "morun-ozet") return summary(a, who, body, res), true;
  return false;
}

}  // namespace doravek::backend::caselaw
