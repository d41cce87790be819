#pragma once
// What every handler shares: settings, the two connection pools, the schema catalogue, the codes
// "sent" by e-mail and the scripted server-function answers.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "catalogue.hpp"
#include "db.hpp"

namespace doravek::backend {

struct settings {
  std::string listen_host = "127.0.0.1";
  int port = 54321;
  std::string public_url;  // what clients use; defaults to http://<host>:<port>
  db_target admin_db;      // owner of the cluster: migrations and the auth schema
  db_target api_db;        // the login role that switches to anon/authenticated per request
  std::string jwt_secret;
  int jwt_expiry = 3600;
  std::size_t max_body = 30 * 1024 * 1024;
  std::string migrations_dir;
  std::string storage_dir;  // bytes of stored files, one per object id; empty: storage off
  int resend_interval = 60;
  int code_lifetime = 3600;
  bool autoconfirm = false;
  std::vector<std::string> redirect_allow;
  std::string llm_url;
  std::string llm_key;
  std::string llm_model;
  int llm_timeout = 60;  // seconds; see llm/llm_client.hpp
};

// Reads DORAVEK_* settings from the environment, after KEY=VALUE lines of the file named by
// DORAVEK_BACKEND_CONFIG (the environment wins).
std::optional<settings> load_settings(std::string& problem);

void log_line(const std::string& area, const std::string& text);

struct auth_code_record {
  std::string email;
  std::string type;
  std::string code;
  std::string token_hash;
  std::int64_t at = 0;
};

struct fixture {
  std::string name;
  nlohmann::json spec;
  int remaining = -1;  // -1: unlimited
};

struct function_call {
  std::string name;
  nlohmann::json body;
  std::string role;
  std::string user_id;
  std::int64_t at = 0;
};

struct request_identity {
  std::string role;  // anon, authenticated, service_role
  std::string user_id;
  nlohmann::json claims;
  std::string token;
};

class app {
 public:
  explicit app(settings s)
      : cfg(std::move(s)), admin(cfg.admin_db, 4), api(cfg.api_db, 24) {}

  settings cfg;
  db_pool admin;
  db_pool api;

  std::shared_ptr<const catalogue> schema() const {
    std::lock_guard lock(m_mutex);
    return m_catalogue;
  }
  void set_schema(std::shared_ptr<const catalogue> c) {
    std::lock_guard lock(m_mutex);
    m_catalogue = std::move(c);
  }

  void record_code(auth_code_record r);
  std::vector<auth_code_record> codes_for(const std::string& email) const;

  void add_fixture(fixture f);
  void clear_fixtures(const std::string& name);
  std::optional<nlohmann::json> take_fixture(const std::string& name, const nlohmann::json& body);
  void record_call(function_call c);
  std::vector<function_call> calls_for(const std::string& name) const;

  std::string anon_key() const;
  std::string service_key() const;

 private:
  mutable std::mutex m_mutex;
  std::shared_ptr<const catalogue> m_catalogue;
  std::deque<auth_code_record> m_codes;
  std::vector<fixture> m_fixtures;
  std::deque<function_call> m_calls;
};

std::int64_t unix_now();

// Checks the bearer token (or the apikey header when there is none). Fills `error_code` with
// "missing", "expired", "invalid" or "role" on failure.
std::optional<request_identity> identify(const app& a, const httplib::Request& req, std::string& error_code);

// Parses a request body; a discarded value when it is not JSON or nests deeper than 256 levels
// (deep nesting would exhaust the stack when the value is written back out).
nlohmann::json parse_body_json(const std::string& text);

// A request body's text field; empty when it is missing or not a string.
std::string string_field(const nlohmann::json& body, const char* key);
// Whether `s` has the 8-4-4-4-12 hexadecimal form of a UUID.
bool is_uuid(const std::string& s);

void reply_json(httplib::Response& res, int status, const nlohmann::json& body);
void reply_raw_json(httplib::Response& res, int status, std::string body);

void register_auth_routes(httplib::Server& server, app& a);
void register_rest_routes(httplib::Server& server, app& a);
void register_function_routes(httplib::Server& server, app& a);
void register_admin_routes(httplib::Server& server, app& a);

// Applies pending migrations and loads the catalogue; false with `problem` filled on failure.
bool migrate(app& a, std::string& problem);
bool load_catalogue(app& a, std::string& problem);

}  // namespace doravek::backend
