// /rest/v1: tables and procedures, each request one transaction under the caller's role.
#include <cstdlib>

#include "app.hpp"
#include "rest_query.hpp"

namespace doravek::backend {

namespace {

// A PostgREST-shaped error body. code and message are always present, while an empty details or
// hint becomes JSON null rather than "".
nlohmann::json error_body(const api_error& e) {
  return {{"code", e.code},
          {"message", e.message},
          {"details", e.details.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.details)},
          {"hint", e.hint.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.hint)}};
}

void reply_error(httplib::Response& res, const api_error& e) { reply_json(res, e.status, error_body(e)); }

bool authenticate(const app& a, const httplib::Request& req, httplib::Response& res, request_identity& out) {
  std::string why;
  auto id = identify(a, req, why);
  if (id) {
    out = *id;
    return true;
  }
  // The PGRST code follows the reason identify reports: "missing" gives PGRST302, "expired" gives
  // PGRST303, and any other reason gives PGRST301. The caller must return without writing a second
  // reply.
  if (why == "missing")
    reply_error(res, {401, "PGRST302", "No API key found in request", "", "No `apikey` request header or url param was found."});
  else if (why == "expired")
    reply_error(res, {401, "PGRST303", "JWT expired", "", ""});
  else
    reply_error(res, {401, "PGRST301", "JWT could not be decoded or its signature is invalid", "", ""});
  res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
  return false;
}

// The defaults are return=minimal, no count and no conflict resolution.
struct prefer_header {
  std::string returning = "minimal";
  bool count_exact = false;
  bool merge = false;
  bool ignore = false;
};

// Reads every Prefer header and every comma-separated item in it, trimmed of spaces. Unknown items
// are ignored, and a later return= item replaces an earlier one. All three count kinds set
// count_exact. For example, "return=representation, count=planned" gives representation with a
// count.
prefer_header parse_prefer(const httplib::Request& req) {
  prefer_header p;
  const auto n = req.get_header_value_count("Prefer");
  for (std::size_t i = 0; i < n; ++i) {
    std::string all = req.get_header_value("Prefer", i);
    std::size_t start = 0;
    // Using <= lets a trailing comma produce one last empty item, which matches nothing.
    while (start <= all.size()) {
      auto comma = all.find(',', start);
      std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      while (!item.empty() && item.front() == ' ') item.erase(item.begin());
      while (!item.empty() && item.back() == ' ') item.pop_back();
      if (item == "return=representation") p.returning = "representation";
      else if (item == "return=minimal") p.returning = "minimal";
      else if (item == "return=headers-only") p.returning = "headers-only";
      else if (item == "count=exact" || item == "count=planned" || item == "count=estimated") p.count_exact = true;
      else if (item == "resolution=merge-duplicates") p.merge = true;
      else if (item == "resolution=ignore-duplicates") p.ignore = true;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return p;
}

// A key that appears more than once in the query stays as separate entries, in the order the
// library's container yields them.
query_params ordered_params(const httplib::Request& req) {
  query_params out;
  for (const auto& [k, v] : req.params) out.emplace_back(k, v);
  return out;
}

// libpq reads SQL text and values as C strings: a NUL would silently cut them short.
bool reject_nul(const httplib::Request& req, httplib::Response& res) {
  for (const auto& [k, v] : req.params) {
    if (k.find('\0') != std::string::npos || v.find('\0') != std::string::npos) {
      reply_error(res, {400, "PGRST100", "NUL characters are not allowed in the query string", "", ""});
      return true;
    }
  }
  return false;
}

// An Accept header that contains this media type asks for a single JSON object instead of an
// array.
bool wants_single(const httplib::Request& req) {
  return req.get_header_value("Accept").find("application/vnd.pgrst.object") != std::string::npos;
}

// Runs `body` inside BEGIN … COMMIT as the caller's role with its claims visible to SQL.
// `body` returns an error to roll back; the reply is written by the caller.
template <typename F>
std::optional<api_error> in_transaction(app& a, const request_identity& who, F&& body) {
  std::string failure;
  // Gets a connection from the pool; when none is available the reply is 503 with the pool's
  // failure text in details.
  auto lease = a.api.acquire(failure);
  if (!lease) return api_error{503, "PGRST000", "Could not connect with the database", failure, ""};
  db_error e;
  auto& conn = **lease;
  const bool anonymous = who.role == "anon";
  // set_config with true as its third argument keeps the role and claims for this transaction
  // only. $1 fills both the role and request.jwt.claim.role. If the setup fails, the transaction
  // is rolled back and the database error is mapped.
  if (!conn.exec_simple("BEGIN", e) ||
      !conn.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                 "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $1, true)",
                 {who.role, who.claims.dump(), who.user_id}, e)) {
    db_error ignored;
    conn.exec_simple("ROLLBACK", ignored);
    return from_db_error(e, anonymous);
  }
  // anonymous is passed on so that a permission error maps to 401 for anon and to 403 for everyone
  // else.
  std::optional<api_error> result = body(conn, anonymous);
  db_error end_error;
  if (result) {
    conn.exec_simple("ROLLBACK", end_error);
    return result;
  }
  // A failure at COMMIT is mapped and returned like any error raised inside body.
  if (!conn.exec_simple("COMMIT", end_error)) return from_db_error(end_error, anonymous);
  return std::nullopt;
}

// Accepts "a-" or "a-b", where a is a non-negative integer and b is at least a. Anything else
// leaves both unset, and a bad b leaves only from set. For example, "0-9" gives from 0 and to 9,
// "5-" gives from 5 only, and "items=0-9" gives nothing.
void parse_range(const httplib::Request& req, std::optional<long long>& from, std::optional<long long>& to) {
  const std::string range = req.get_header_value("Range");
  if (range.empty()) return;
  const auto dash = range.find('-');
  if (dash == std::string::npos) return;
  char* end = nullptr;
  const long long a = std::strtoll(range.c_str(), &end, 10);
  if (end != range.c_str() + dash || a < 0) return;
  from = a;
  if (dash + 1 < range.size()) {
    const long long b = std::strtoll(range.c_str() + dash + 1, &end, 10);
    if (*end == '\0' && b >= a) to = b;
  }
}

std::string content_range(long long offset, long long shown, std::optional<long long> total) {
  const std::string tail = total ? std::to_string(*total) : "*";
  if (shown <= 0) return "*/" + tail;
  return std::to_string(offset) + "-" + std::to_string(offset + shown - 1) + "/" + tail;
}

// Checks NUL characters, authenticates the caller and plans the SQL without touching the database,
// then runs the row query and the optional count in one transaction.
void handle_read(app& a, const httplib::Request& req, httplib::Response& res, const std::string& table) {
  if (reject_nul(req, res)) return;
  request_identity who;
  if (!authenticate(a, req, res, who)) return;
  const auto cat = a.schema();
  const prefer_header prefer = parse_prefer(req);
  std::optional<long long> from, to;
  parse_range(req, from, to);
  read_plan plan;
  const auto params = ordered_params(req);
  if (auto err = plan_read(*cat, table, params, from, to, prefer.count_exact, plan)) return reply_error(res, *err);
  std::string rows = "[]";
  long long shown = 0;
  std::optional<long long> total;
  const bool single = wants_single(req);
  auto err = in_transaction(a, who, [&](db_connection& conn, bool anonymous) -> std::optional<api_error> {
    db_error e;
    auto r = conn.exec(plan.rows.sql, plan.rows.params, e);
    if (!r) return from_db_error(e, anonymous);
    rows = r->get(0, 0);
    // Column 1 of rows_wrapper's result: the number of rows on this page.
    shown = std::atoll(r->get(0, 1).c_str());
    if (plan.count) {
      auto c = conn.exec(plan.count->sql, plan.count->params, e);
      if (!c) return from_db_error(e, anonymous);
      total = std::atoll(c->get(0, 0).c_str());
    }
    return std::nullopt;
  });
  if (err) return reply_error(res, *err);
  // The Content-Range offset starts from the Range start, and an offset query parameter replaces
  // it if present, with the last one winning.
  long long offset = from.value_or(0);
  for (const auto& [k, v] : params)
    if (k == "offset") offset = std::atoll(v.c_str());
  res.set_header("Content-Range", content_range(offset, shown, total));
  // Single-object mode needs exactly one row, or the reply is 406 PGRST116; that row is unwrapped
  // from the array.
  if (single) {
    if (shown != 1)
      return reply_error(res, {406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                               "The result contains " + std::to_string(shown) + " rows", ""});
    auto parsed = nlohmann::json::parse(rows, nullptr, false);
    reply_raw_json(res, 200, parsed.is_array() && !parsed.empty() ? parsed[0].dump() : "null");
    // For a HEAD request the body is emptied while the headers stay.
    if (req.method == "HEAD") res.body.clear();
    return;
  }
  reply_raw_json(res, 200, req.method == "HEAD" ? std::string() : std::move(rows));
}

// The method picks the plan: POST inserts, or upserts when a resolution preference is given; PATCH
// updates; any other method deletes. DELETE skips body parsing.
void handle_write(app& a, const httplib::Request& req, httplib::Response& res, const std::string& table) {
  if (reject_nul(req, res)) return;
  request_identity who;
  if (!authenticate(a, req, res, who)) return;
  const auto cat = a.schema();
  const prefer_header prefer = parse_prefer(req);
  const auto params = ordered_params(req);
  nlohmann::json body;
  if (req.method != "DELETE") {
    body = parse_body_json(req.body);
    if (body.is_discarded()) return reply_error(res, {400, "PGRST102", "Empty or invalid json", "", ""});
  }
  write_options options;
  options.representation = prefer.returning == "representation";
  // Upsert applies only to POST, and ignore-duplicates turns it into DO NOTHING.
  options.upsert = req.method == "POST" && (prefer.merge || prefer.ignore);
  options.ignore_duplicates = prefer.ignore;
  built_query plan;
  std::optional<api_error> planned;
  if (req.method == "POST") planned = plan_insert(*cat, table, params, body, options, plan);
  else if (req.method == "PATCH") planned = plan_update(*cat, table, params, body, options, plan);
  else planned = plan_delete(*cat, table, params, options, plan);
  if (planned) return reply_error(res, *planned);
  const bool single = wants_single(req);
  std::string rows = "[]";
  long long affected = 0;
  auto err = in_transaction(a, who, [&](db_connection& conn, bool anonymous) -> std::optional<api_error> {
    db_error e;
    auto r = conn.exec(plan.sql, plan.params, e);
    if (!r) return from_db_error(e, anonymous);
    // With representation, the statement returns one row holding the JSON text and the row count
    // (see write_returning). Otherwise the count comes from the command status.
    if (options.representation) {
      rows = r->size() ? r->get(0, 0) : "[]";
      affected = r->size() ? std::atoll(r->get(0, 1).c_str()) : 0;
    } else {
      affected = r->affected();
    }
    // A single-object request that touched other than one row changes nothing.
    if (single && affected != 1)
      return api_error{406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                       "The result contains " + std::to_string(affected) + " rows", ""};
    return std::nullopt;
  });
  if (err) return reply_error(res, *err);
  // POST always answers 201. PATCH and DELETE answer 200 with representation and 204 without it.
  const int status = req.method == "POST" ? 201 : (options.representation ? 200 : 204);
  // The range always starts at 0, and the total is the affected count when a count was asked for.
  // For example, 3 rows with count=exact give "0-2/3".
  res.set_header("Content-Range", content_range(0, affected, prefer.count_exact ? std::optional<long long>(affected) : std::nullopt));
  // Without representation only the status and Content-Range are sent, with no body, even for a
  // POST's 201.
  if (!options.representation) {
    res.status = status;
    return;
  }
  if (single) {
    auto parsed = nlohmann::json::parse(rows, nullptr, false);
    return reply_raw_json(res, status, parsed.is_array() && !parsed.empty() ? parsed[0].dump() : "null");
  }
  reply_raw_json(res, status, std::move(rows));
}

// For POST the arguments come from the JSON body, and an empty body means {}. For other methods
// each query parameter becomes a string argument, and a repeated key keeps the last value
// assigned.
void handle_rpc(app& a, const httplib::Request& req, httplib::Response& res, const std::string& name) {
  if (reject_nul(req, res)) return;
  request_identity who;
  if (!authenticate(a, req, res, who)) return;
  const auto cat = a.schema();
  nlohmann::json args = nlohmann::json::object();
  if (req.method == "POST") {
    if (!req.body.empty()) args = parse_body_json(req.body);
    if (args.is_discarded()) return reply_error(res, {400, "PGRST102", "Empty or invalid json", "", ""});
  } else {
    for (const auto& [k, v] : req.params) args[k] = v;
  }
  built_query plan;
  rpc_shape shape;
  if (auto err = plan_rpc(*cat, name, args, plan, shape)) return reply_error(res, *err);
  std::string out = "null";
  auto err = in_transaction(a, who, [&](db_connection& conn, bool anonymous) -> std::optional<api_error> {
    db_error e;
    auto r = conn.exec(plan.sql, plan.params, e);
    if (!r) return from_db_error(e, anonymous);
    // A SQL NULL result, or no rows at all, leaves the reply as the JSON text "null".
    if (shape != rpc_shape::none && r->size() > 0 && !r->is_null(0, 0)) out = r->get(0, 0);
    return std::nullopt;
  });
  if (err) return reply_error(res, *err);
  // A function that returns void answers 204 with no body.
  if (shape == rpc_shape::none) {
    res.status = 204;
    return;
  }
  reply_raw_json(res, 200, req.method == "HEAD" ? std::string() : out);
}

}  // namespace

// Table and function names come from the single path segment after /rest/v1/ or /rest/v1/rpc/. a
// is captured by reference, so it must outlive the server.
void register_rest_routes(httplib::Server& server, app& a) {
  server.Get(R"(/rest/v1/rpc/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) { handle_rpc(a, req, res, req.matches[1]); });
  server.Post(R"(/rest/v1/rpc/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) { handle_rpc(a, req, res, req.matches[1]); });
  server.Get(R"(/rest/v1/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) { handle_read(a, req, res, req.matches[1]); });
  server.Post(R"(/rest/v1/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) { handle_write(a, req, res, req.matches[1]); });
  server.Patch(R"(/rest/v1/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) { handle_write(a, req, res, req.matches[1]); });
  server.Delete(R"(/rest/v1/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) { handle_write(a, req, res, req.matches[1]); });
}

}  // namespace doravek::backend
