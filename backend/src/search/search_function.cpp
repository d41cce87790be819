#include "search/search_function.hpp"

#include <algorithm>
#include <variant>

#include "search/statute_search.hpp"

namespace doravek::backend::search {
namespace {

using json = nlohmann::json;

struct search_failure {
  int status;
  std::string message;
  std::string code;
};

using search_outcome = std::variant<json, search_failure>;
using search_handler = search_outcome (*)(db_connection& db, const json& body);

constexpr std::size_t max_query_bytes = 600000;  // 150 000 characters of any script
constexpr int max_results = 20;

search_failure bad_request(std::string message) { return {400, std::move(message), "invalid_request"}; }

// {type: "mevzuat", query, law_codes?, limit?} → {results}
search_outcome search_legislation(db_connection& db, const json& body) {
  statute_search_request request;
  if (body.contains("query") && !body["query"].is_null()) {
    if (!body["query"].is_string()) return bad_request("Arama sorgusu metin olmalı.");
    request.query = body["query"].get<std::string>();
    if (request.query.size() > max_query_bytes) return bad_request("Arama sorgusu çok uzun.");
  }
  if (body.contains("law_codes") && !body["law_codes"].is_null()) {
    if (!body["law_codes"].is_array() || body["law_codes"].size() > 64) return bad_request("Kanun kodları bir liste olmalı.");
    for (const auto& code : body["law_codes"]) {
      if (!code.is_string() || code.get<std::string>().empty() || code.get<std::string>().size() > 32)
        return bad_request("Kanun kodları bir liste olmalı.");
      request.law_codes.push_back(code.get<std::string>());
    }
  }
  request.limit = max_results;
  if (body.contains("limit") && body["limit"].is_number_integer())
    request.limit = std::clamp(body["limit"].get<int>(), 1, max_results);
  db_error error;
  auto results = search_statutes(db, request, error);
  if (!results) return search_failure{500, "Mevzuat araması yapılamadı, lütfen tekrar deneyin.", "search_failed"};
  return json{{"results", std::move(*results)}};
}

struct search_type {
  std::string_view type;
  search_handler run;
};

// One line per kind of search.
const search_type search_types[] = {
    {"mevzuat", search_legislation},
};

void reply_error(httplib::Response& res, const search_failure& failure) {
  json body = {{"error", failure.message}};
  if (!failure.code.empty()) body["code"] = failure.code;
  reply_json(res, failure.status, body);
}

// Runs the search in one transaction as the caller, the way a table request runs.
search_outcome as_caller(app& a, const request_identity& who, search_handler run, const json& body) {
  std::string failure;
  auto lease = a.api.acquire(failure);
  if (!lease) return search_failure{503, "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.", ""};
  auto& conn = **lease;
  db_error e;
  if (!conn.exec_simple("BEGIN", e) ||
      !conn.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                 "set_config('request.jwt.claim.sub', $3, true)",
                 {who.role, who.claims.dump(), who.user_id}, e))
    return search_failure{500, "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.", ""};
  search_outcome outcome = run(conn, body);
  db_error ignored;
  conn.exec_simple(std::holds_alternative<json>(outcome) ? "COMMIT" : "ROLLBACK", ignored);
  return outcome;
}

}  // namespace

bool handle_function(app& a, const request_identity& who, const std::string& name, const json& body, httplib::Response& res) {
  if (name != "morun-search") return false;
  // The decision archive's search carries no type (or `karar`); the case-law functions answer it.
  if (body.is_object() && (!body.contains("type") || body["type"] == "karar")) return false;
  if (!body.is_object() || !body["type"].is_string()) {
    reply_error(res, bad_request("Arama türü belirtilmeli."));
    return true;
  }
  const std::string type = body["type"].get<std::string>();
  const auto found = std::find_if(std::begin(search_types), std::end(search_types), [&](const search_type& t) { return t.type == type; });
  if (found == std::end(search_types)) {
    reply_error(res, {400, "Bu arama türü henüz desteklenmiyor: " + type, "unsupported_type"});
    return true;
  }
  const search_outcome outcome = as_caller(a, who, found->run, body);
  if (const auto* failure = std::get_if<search_failure>(&outcome)) {
    if (failure->status >= 500) log_line("search", type + " araması başarısız");
    reply_error(res, *failure);
  } else {
    reply_json(res, 200, std::get<json>(outcome));
  }
  return true;
}

}  // namespace doravek::backend::search
