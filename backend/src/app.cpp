#include "app.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "doravek/json_depth.hpp"
#include "jwt.hpp"

namespace doravek::backend {

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void log_line(const std::string& area, const std::string& text) {
  static std::mutex mutex;
  std::time_t t = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  std::lock_guard lock(mutex);
  std::cerr << stamp << " [" << area << "] " << text << std::endl;
}

std::optional<settings> load_settings(std::string& problem) {
  std::map<std::string, std::string> values;
  if (const char* file = std::getenv("DORAVEK_BACKEND_CONFIG"); file && *file) {
    std::ifstream in(file);
    if (!in) {
      problem = std::string("ayar dosyası okunamadı: ") + file;
      return std::nullopt;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      values[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  auto get = [&](const std::string& key, const std::string& fallback) {
    if (const char* v = std::getenv(key.c_str()); v && *v) return std::string(v);
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  };
  auto number = [&](const std::string& key, long long fallback) -> std::optional<long long> {
    const std::string text = get(key, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end || v < 0) {
      problem = key + " bir sayı olmalı";
      return std::nullopt;
    }
    return v;
  };
  settings s;
  s.listen_host = get("DORAVEK_BACKEND_HOST", "127.0.0.1");
  auto port = number("DORAVEK_BACKEND_PORT", 54321);
  auto expiry = number("DORAVEK_JWT_EXPIRY", 3600);
  auto body = number("DORAVEK_MAX_BODY_BYTES", 30LL * 1024 * 1024);
  auto resend = number("DORAVEK_AUTH_RESEND_INTERVAL", 60);
  auto lifetime = number("DORAVEK_AUTH_CODE_LIFETIME", 3600);
  auto llm_timeout = number("DORAVEK_LLM_TIMEOUT", 60);
  if (!port || !expiry || !body || !resend || !lifetime || !llm_timeout) return std::nullopt;
  s.llm_timeout = static_cast<int>(std::max<long long>(1, *llm_timeout));
  s.port = static_cast<int>(*port);
  s.jwt_expiry = static_cast<int>(*expiry);
  s.max_body = static_cast<std::size_t>(*body);
  s.resend_interval = static_cast<int>(*resend);
  s.code_lifetime = static_cast<int>(*lifetime);
  s.autoconfirm = get("DORAVEK_AUTH_AUTOCONFIRM", "0") == "1";
  s.public_url = get("DORAVEK_PUBLIC_URL", "");
  s.jwt_secret = get("DORAVEK_JWT_SECRET", "");
  if (s.jwt_secret.size() < 32) {
    problem = "DORAVEK_JWT_SECRET en az 32 karakter olmalı (ayar olarak verilir, programda gömülü değildir)";
    return std::nullopt;
  }
  const std::string socket_dir = get("DORAVEK_DB_HOST", "");
  if (socket_dir.empty()) {
    problem = "DORAVEK_DB_HOST (PostgreSQL soket klasörü) gerekli";
    return std::nullopt;
  }
  s.admin_db = {socket_dir, get("DORAVEK_DB_PORT", "5432"), get("DORAVEK_DB_NAME", "postgres"),
                get("DORAVEK_DB_USER", "postgres")};
  s.api_db = s.admin_db;
  s.api_db.user = get("DORAVEK_DB_API_USER", "authenticator");
  s.migrations_dir = get("DORAVEK_MIGRATIONS_DIR", DORAVEK_DEFAULT_MIGRATIONS_DIR) + ":" + get("DORAVEK_EXTRA_MIGRATIONS", "");
  std::stringstream allow(get("DORAVEK_AUTH_REDIRECT_ALLOW", "doravek://*,http://localhost:*,http://127.0.0.1:*"));
  for (std::string item; std::getline(allow, item, ',');)
    if (!item.empty()) s.redirect_allow.push_back(item);
  s.storage_dir = get("DORAVEK_STORAGE_DIR", "");
  s.llm_url = get("DORAVEK_LLM_URL", "");
  s.llm_key = get("DORAVEK_LLM_API_KEY", "");
  s.llm_model = get("DORAVEK_LLM_MODEL", "gpt-4o-mini");
  return s;
}

void app::record_code(auth_code_record r) {
  std::lock_guard lock(m_mutex);
  m_codes.push_back(std::move(r));
  while (m_codes.size() > 500) m_codes.pop_front();
}

std::vector<auth_code_record> app::codes_for(const std::string& email) const {
  std::lock_guard lock(m_mutex);
  std::vector<auth_code_record> out;
  for (const auto& r : m_codes)
    if (email.empty() || r.email == email) out.push_back(r);
  return out;
}

void app::add_fixture(fixture f) {
  std::lock_guard lock(m_mutex);
  m_fixtures.push_back(std::move(f));
}

void app::clear_fixtures(const std::string& name) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_fixtures, [&](const fixture& f) { return name.empty() || f.name == name; });
  if (name.empty()) m_calls.clear();
  else std::erase_if(m_calls, [&](const function_call& c) { return c.name == name; });
}

std::optional<nlohmann::json> app::take_fixture(const std::string& name, const nlohmann::json& body) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_fixtures.begin(); it != m_fixtures.end(); ++it) {
    if (it->name != name) continue;
    if (it->spec.contains("match") && it->spec["match"].is_object()) {
      bool ok = body.is_object();
      for (auto m = it->spec["match"].begin(); ok && m != it->spec["match"].end(); ++m)
        ok = body.contains(m.key()) && body[m.key()] == m.value();
      if (!ok) continue;
    }
    nlohmann::json spec = it->spec;
    if (it->remaining > 0 && --it->remaining == 0) m_fixtures.erase(it);
    return spec;
  }
  return std::nullopt;
}

void app::record_call(function_call c) {
  std::lock_guard lock(m_mutex);
  m_calls.push_back(std::move(c));
  while (m_calls.size() > 1000) m_calls.pop_front();
}

std::vector<function_call> app::calls_for(const std::string& name) const {
  std::lock_guard lock(m_mutex);
  std::vector<function_call> out;
  for (const auto& c : m_calls)
    if (name.empty() || c.name == name) out.push_back(c);
  return out;
}

std::string app::anon_key() const {
  return jwt_sign({{"iss", "doravek-local"}, {"ref", "local"}, {"role", "anon"}, {"iat", 1765000000}, {"exp", 2081000000}},
                  cfg.jwt_secret);
}

std::string app::service_key() const {
  return jwt_sign({{"iss", "doravek-local"}, {"ref", "local"}, {"role", "service_role"}, {"iat", 1765000000}, {"exp", 2081000000}},
                  cfg.jwt_secret);
}

std::optional<request_identity> identify(const app& a, const httplib::Request& req, std::string& error_code) {
  std::string token;
  const std::string auth = req.get_header_value("Authorization");
  if (auth.size() > 7 && (auth.rfind("Bearer ", 0) == 0 || auth.rfind("bearer ", 0) == 0)) token = auth.substr(7);
  if (token.empty()) token = req.get_header_value("apikey");
  if (token.empty()) {
    error_code = "missing";
    return std::nullopt;
  }
  auto claims = jwt_verify(token, a.cfg.jwt_secret, unix_now());
  if (!claims) {
    error_code = claims.error().code == "jwt.expired" ? "expired" : "invalid";
    return std::nullopt;
  }
  request_identity id;
  id.claims = *claims;
  id.token = token;
  id.role = id.claims.contains("role") && id.claims["role"].is_string() ? id.claims["role"].get<std::string>() : "";
  if (id.role != "anon" && id.role != "authenticated" && id.role != "service_role") {
    error_code = "role";
    return std::nullopt;
  }
  if (id.claims.contains("sub") && id.claims["sub"].is_string()) id.user_id = id.claims["sub"];
  return id;
}

nlohmann::json parse_body_json(const std::string& text) {
  if (doravek::json_nesting_exceeds(text, 256)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, false);
}

std::string string_field(const nlohmann::json& body, const char* key) {
  const auto found = body.is_object() ? body.find(key) : body.end();
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool is_uuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

void reply_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

void reply_raw_json(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.set_content(std::move(body), "application/json; charset=utf-8");
}

// ------------------------------------------------------------------ migrations and catalogue

bool migrate(app& a, std::string& problem) {
  auto lease = a.admin.acquire(problem);
  if (!lease) return false;
  db_error e;
  auto& conn = **lease;
  // One runner at a time, even when two gateways start on the same cluster.
  if (!conn.exec_simple("SELECT pg_advisory_lock(4242001); CREATE SCHEMA IF NOT EXISTS _backend;"
                        "CREATE TABLE IF NOT EXISTS _backend.migrations (name text PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())",
                        e)) {
    problem = e.message;
    return false;
  }
  // Several folders may be given (separated by ':'); their files run together in name order, so
  // tests can add tables of their own after the product's.
  std::vector<std::filesystem::path> files;
  std::stringstream dirs(a.cfg.migrations_dir);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.path().extension() == ".sql") files.push_back(entry.path());
    if (ec) {
      problem = "göç klasörü okunamadı: " + dir;
      conn.exec_simple("SELECT pg_advisory_unlock(4242001)", e);
      return false;
    }
  }
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.filename() < y.filename(); });
  bool ok = true;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    auto done = conn.exec("SELECT 1 FROM _backend.migrations WHERE name = $1", {name}, e);
    if (!done) { problem = e.message; ok = false; break; }
    if (done->size() > 0) continue;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!conn.exec_simple("BEGIN", e) || !conn.exec_simple(text.str(), e) ||
        !conn.exec("INSERT INTO _backend.migrations (name) VALUES ($1)", {name}, e) || !conn.exec_simple("COMMIT", e)) {
      problem = name + ": " + e.message + (e.detail.empty() ? "" : " (" + e.detail + ")");
      db_error ignored;
      conn.exec_simple("ROLLBACK", ignored);
      ok = false;
      break;
    }
    log_line("backend", "göç uygulandı: " + name);
  }
  conn.exec_simple("SELECT pg_advisory_unlock(4242001)", e);
  return ok;
}

bool load_catalogue(app& a, std::string& problem) {
  auto lease = a.admin.acquire(problem);
  if (!lease) return false;
  auto cat = std::make_shared<catalogue>();
  db_error e;
  auto cols = (*lease)->exec(
      "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), t.typcategory, a.atttypid = 'tsvector'::regtype "
      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid "
      "JOIN pg_type t ON t.oid = a.atttypid WHERE n.nspname = $1 AND c.relkind IN ('r','v','m','p','f') "
      "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum",
      {cat->schema}, e);
  auto keys = cols ? (*lease)->exec(
      "SELECT c.relname, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
      "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY(i.indkey) "
      "WHERE n.nspname = $1 AND i.indisprimary ORDER BY c.relname, array_position(i.indkey::int2[], a.attnum)",
      {cat->schema}, e) : std::nullopt;
  auto fks = keys ? (*lease)->exec(
      "SELECT con.conname, c.relname, r.relname, "
      "(SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(num, ord) "
      "  JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num)::text, "
      "(SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(num, ord) "
      "  JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.num)::text "
      "FROM pg_constraint con JOIN pg_class c ON c.oid = con.conrelid JOIN pg_class r ON r.oid = con.confrelid "
      "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_namespace rn ON rn.oid = r.relnamespace "
      "WHERE con.contype = 'f' AND n.nspname = $1 AND rn.nspname = $1 ORDER BY con.conname",
      {cat->schema}, e) : std::nullopt;
  auto fns = fks ? (*lease)->exec(
      "SELECT p.proname, p.proretset, p.prorettype = 'void'::regtype, p.pronargdefaults, "
      "coalesce((SELECT json_agg(json_build_object('name', coalesce(k.name, ''), 'type', format_type(k.t, NULL), "
      "  'cat', ty.typcategory, 'json', k.t IN ('json'::regtype, 'jsonb'::regtype)) ORDER BY k.ord) "
      "  FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), "
      "              coalesce(p.proargmodes, array_fill('i'::\"char\", ARRAY[p.pronargs::int])), "
      "              coalesce(p.proargnames, array_fill(''::text, ARRAY[p.pronargs::int]))) WITH ORDINALITY k(t, mode, name, ord) "
      "  JOIN pg_type ty ON ty.oid = k.t WHERE k.mode IN ('i', 'b', 'v')), '[]')::text "
      "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = $1 AND p.prokind = 'f'",
      {cat->schema}, e) : std::nullopt;
  if (!fns) {
    problem = "katalog okunamadı: " + e.message;
    return false;
  }
  for (int i = 0; i < cols->size(); ++i) {
    auto& t = cat->tables[cols->get(i, 0)];
    t.name = cols->get(i, 0);
    const std::string cat_text = cols->get(i, 3);
    t.columns.push_back({cols->get(i, 1), cols->get(i, 2), cat_text.empty() ? 'U' : cat_text[0], cols->get(i, 4) == "t"});
  }
  for (int i = 0; i < keys->size(); ++i) cat->tables[keys->get(i, 0)].primary_key.push_back(keys->get(i, 1));
  for (int i = 0; i < fks->size(); ++i) {
    foreign_key fk{fks->get(i, 0), fks->get(i, 1), {}, fks->get(i, 2), {}};
    fk.columns = nlohmann::json::parse(fks->get(i, 3)).get<std::vector<std::string>>();
    fk.ref_columns = nlohmann::json::parse(fks->get(i, 4)).get<std::vector<std::string>>();
    cat->foreign_keys.push_back(std::move(fk));
  }
  for (int i = 0; i < fns->size(); ++i) {
    function_info f;
    f.name = fns->get(i, 0);
    f.returns_set = fns->get(i, 1) == "t";
    f.returns_void = fns->get(i, 2) == "t";
    const int defaults = std::atoi(fns->get(i, 3).c_str());
    const auto args = nlohmann::json::parse(fns->get(i, 4));
    for (const auto& arg : args) {
      const std::string c = arg.value("cat", "U");
      f.args.push_back({arg.value("name", ""), arg.value("type", ""), c.empty() ? 'U' : c[0], arg.value("json", false), false});
    }
    for (int k = 0; k < defaults && k < static_cast<int>(f.args.size()); ++k) f.args[f.args.size() - 1 - k].has_default = true;
    // Procedures with unnamed arguments cannot be called by name; they stay unreachable.
    if (std::any_of(f.args.begin(), f.args.end(), [](const function_arg& x) { return x.name.empty(); })) continue;
    cat->functions.emplace(f.name, std::move(f));
  }
  a.set_schema(cat);
  return true;
}

}  // namespace doravek::backend
