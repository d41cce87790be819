// /auth/v1: the authentication endpoints supabase-js calls, with GoTrue's request and answer shapes.
#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "app.hpp"
#include "jwt.hpp"

namespace doravek::backend {

namespace {

using json = nlohmann::json;

void auth_error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  // Answers carry the API version header, so auth-js reads `code` as the machine code.
  res.set_header("X-Supabase-Api-Version", "2024-01-01");
  reply_json(res, status, {{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}});
}

void db_unavailable(httplib::Response& res) { auth_error(res, 503, "unexpected_failure", "Database unavailable"); }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool valid_email(const std::string& email) {
  if (email.size() < 3 || email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= email.size() || email.find('@', at + 1) != std::string::npos) return false;
  for (unsigned char c : email)
    if (c <= ' ' || c == 0x7f) return false;
  return email.find('.', at) != std::string::npos;
}

std::string hash_password(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return "";
  return out;
}

bool check_password(const std::string& stored, const std::string& password) {
  if (stored.empty()) return false;
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

json parse_body(const httplib::Request& req, httplib::Response& res, bool& ok) {
  json body = req.body.empty() ? json::object() : parse_body_json(req.body);
  ok = body.is_object();
  if (!ok) auth_error(res, 400, "bad_json", "Could not parse request body as JSON");
  return body;
}

const char* user_json_sql =
    "SELECT json_build_object('id', u.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', coalesce(u.email, ''), "
    "'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', u.email_confirmed_at, 'phone', '', "
    "'new_email', u.email_change, 'last_sign_in_at', u.last_sign_in_at, 'app_metadata', u.raw_app_meta_data, "
    "'user_metadata', u.raw_user_meta_data, 'identities', coalesce((SELECT json_agg(json_build_object("
    "  'identity_id', i.id, 'id', i.provider_id, 'user_id', i.user_id, 'identity_data', i.identity_data, "
    "  'provider', i.provider, 'last_sign_in_at', i.last_sign_in_at, 'created_at', i.created_at, "
    "  'updated_at', i.updated_at, 'email', i.identity_data->>'email') ORDER BY i.created_at) "
    "  FROM auth.identities i WHERE i.user_id = u.id), '[]'::json), "
    "'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', u.is_anonymous, "
    "'banned', u.banned_until IS NOT NULL AND u.banned_until > now())::text "
    "FROM auth.users u WHERE u.id = $1::uuid";

std::optional<json> load_user(db_connection& conn, const std::string& id) {
  db_error e;
  auto r = conn.exec(user_json_sql, {id}, e);
  if (!r || r->size() == 0) return std::nullopt;
  return json::parse(r->get(0, 0));
}

struct auth_context {
  app& a;
  std::string issuer() const {
    return (a.cfg.public_url.empty() ? "http://" + a.cfg.listen_host + ":" + std::to_string(a.cfg.port) : a.cfg.public_url) + "/auth/v1";
  }
};

// Issues a new refresh token (stored hashed) for the session, revoking `previous` if given.
std::optional<json> issue_session(app& a, db_connection& conn, const std::string& user_id, const std::string& session_id,
                                  const std::string& method) {
  auto user = load_user(conn, user_id);
  if (!user) return std::nullopt;
  const std::string refresh = random_token(24);
  db_error e;
  if (!conn.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id) VALUES ($1, $2::uuid, $3::uuid)",
                 {sha256_hex(refresh), session_id, user_id}, e))
    return std::nullopt;
  const auto now = unix_now();
  const auto exp = now + a.cfg.jwt_expiry;
  json claims = {{"aud", "authenticated"},
                 {"exp", exp},
                 {"iat", now},
                 {"iss", auth_context{a}.issuer()},
                 {"sub", user_id},
                 {"email", (*user)["email"]},
                 {"phone", ""},
                 {"app_metadata", (*user)["app_metadata"]},
                 {"user_metadata", (*user)["user_metadata"]},
                 {"role", "authenticated"},
                 {"aal", "aal1"},
                 {"amr", json::array({{{"method", method}, {"timestamp", now}}})},
                 {"session_id", session_id},
                 {"is_anonymous", (*user)["is_anonymous"]}};
  user->erase("banned");
  return json{{"access_token", jwt_sign(claims, a.cfg.jwt_secret)},
              {"token_type", "bearer"},
              {"expires_in", a.cfg.jwt_expiry},
              {"expires_at", exp},
              {"refresh_token", refresh},
              {"user", *user}};
}

std::optional<json> new_session(app& a, db_connection& conn, const std::string& user_id, const std::string& method) {
  db_error e;
  auto r = conn.exec("WITH s AS (INSERT INTO auth.sessions (user_id) VALUES ($1::uuid) RETURNING id) "
                     "UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid RETURNING (SELECT id FROM s)",
                     {user_id}, e);
  if (!r || r->size() == 0) return std::nullopt;
  return issue_session(a, conn, user_id, r->get(0, 0), method);
}

void reply_session(httplib::Response& res, const std::optional<json>& session) {
  if (!session) return db_unavailable(res);
  res.set_header("X-Supabase-Api-Version", "2024-01-01");
  reply_json(res, 200, *session);
}

// Makes a fresh code for (user, kind), replacing unused earlier ones, and "mails" it to the log.
// Returns false when the previous one is younger than the resend interval.
bool send_code(app& a, db_connection& conn, const std::string& user_id, const std::string& email, const std::string& kind,
               httplib::Response& res) {
  db_error e;
  auto recent = conn.exec(
      "SELECT ceil(extract(epoch FROM (created_at + make_interval(secs => $3::int) - now())))::int FROM auth.one_time_tokens "
      "WHERE user_id = $1::uuid AND kind = $2 AND created_at > now() - make_interval(secs => $3::int) ORDER BY created_at DESC LIMIT 1",
      {user_id, kind, std::to_string(a.cfg.resend_interval)}, e);
  if (!recent) {
    db_unavailable(res);
    return false;
  }
  if (recent->size() > 0) {
    auth_error(res, 429, "over_email_send_rate_limit",
               "For security purposes, you can only request this after " + recent->get(0, 0) + " seconds.");
    return false;
  }
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06u", randombytes_uniform(1000000));
  const std::string code = digits;
  unsigned char raw[28];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  const std::string token_hash = hex;
  if (!conn.exec("DELETE FROM auth.one_time_tokens WHERE user_id = $1::uuid AND kind = $2", {user_id, kind}, e) ||
      !conn.exec("INSERT INTO auth.one_time_tokens (user_id, kind, email, code_hash, token_hash) VALUES ($1::uuid, $2, $3, $4, $5)",
                 {user_id, kind, lower(email), sha256_hex(lower(email) + ":" + code), sha256_hex(token_hash)}, e)) {
    db_unavailable(res);
    return false;
  }
  // Stands in for the e-mail: the code is only ever written to this local service's own log.
  log_line("auth", "e-posta kodu " + kind + " " + email + ": " + code + " (token_hash " + token_hash + ")");
  a.record_code({lower(email), kind, code, token_hash, unix_now()});
  return true;
}

bool redirect_allowed(const app& a, const std::string& url) {
  for (const auto& pattern : a.cfg.redirect_allow) {
    if (!pattern.empty() && pattern.back() == '*') {
      const std::string prefix = pattern.substr(0, pattern.size() - 1);
      if (url.rfind(prefix, 0) == 0) {
        // `http://localhost:*` must not also admit `http://localhost:1@evil.example`.
        const std::string rest = url.substr(prefix.size());
        if (rest.find('@') == std::string::npos) return true;
      }
    } else if (url == pattern) {
      return true;
    }
  }
  return false;
}

std::string url_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

struct user_row {
  std::string id;
  std::string password_hash;
  bool confirmed = false;
  bool banned = false;
  bool anonymous = false;
};

std::optional<user_row> find_user_by_email(db_connection& conn, const std::string& email, bool& failed) {
  db_error e;
  auto r = conn.exec("SELECT id, coalesce(encrypted_password, ''), email_confirmed_at IS NOT NULL, "
                     "banned_until IS NOT NULL AND banned_until > now(), is_anonymous FROM auth.users WHERE lower(email) = lower($1)",
                     {email}, e);
  failed = !r;
  if (!r || r->size() == 0) return std::nullopt;
  return user_row{r->get(0, 0), r->get(0, 1), r->get(0, 2) == "t", r->get(0, 3) == "t", r->get(0, 4) == "t"};
}

// Turns a failure of the user insert (the refusal triggers raise there) into GoTrue's answer.
void user_insert_failed(httplib::Response& res, const db_error& e) {
  log_line("auth", "kullanıcı kaydedilemedi: " + e.message);
  if (e.sqlstate == "23505") return auth_error(res, 422, "user_already_exists", "User already registered");
  auth_error(res, 500, "unexpected_failure", "Database error saving new user");
}

void handle_signup(app& a, const httplib::Request& req, httplib::Response& res) {
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  const std::string email = string_field(body, "email");
  const std::string password = string_field(body, "password");
  json data = body.contains("data") && body["data"].is_object() ? body["data"] : json::object();
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  auto& conn = **lease;
  db_error e;
  if (email.empty() && password.empty()) {
    // Anonymous sign-in.
    auto r = conn.exec("INSERT INTO auth.users (raw_user_meta_data, raw_app_meta_data, is_anonymous) "
                       "VALUES ($1::jsonb, '{\"provider\":\"anonymous\",\"providers\":[\"anonymous\"]}', true) RETURNING id",
                       {data.dump()}, e);
    if (!r) return user_insert_failed(res, e);
    return reply_session(res, new_session(a, conn, r->get(0, 0), "anonymous"));
  }
  if (!valid_email(email)) return auth_error(res, 400, "validation_failed", "Unable to validate email address: invalid format");
  if (password.size() < 6) {
    res.set_header("X-Supabase-Api-Version", "2024-01-01");
    return reply_json(res, 422, {{"code", "weak_password"}, {"error_code", "weak_password"},
                                 {"msg", "Password should be at least 6 characters."},
                                 {"weak_password", {{"reasons", json::array({"length"})}}}});
  }
  bool failed = false;
  auto existing = find_user_by_email(conn, email, failed);
  if (failed) return db_unavailable(res);
  if (existing && existing->confirmed) {
    // The address is taken; like the hosted service, answer with a user that has no identities
    // instead of saying so.
    return reply_json(res, 200, {{"id", "00000000-0000-4000-8000-000000000000"}, {"aud", "authenticated"},
                                 {"role", "authenticated"}, {"email", email}, {"phone", ""},
                                 {"app_metadata", {{"provider", "email"}, {"providers", json::array({"email"})}}},
                                 {"user_metadata", json::object()}, {"identities", json::array()},
                                 {"is_anonymous", false}});
  }
  const std::string hash = hash_password(password);
  if (hash.empty()) return auth_error(res, 500, "unexpected_failure", "Password hashing failed");
  std::string user_id;
  if (existing) {
    user_id = existing->id;
    if (!conn.exec("UPDATE auth.users SET encrypted_password = $2, raw_user_meta_data = $3::jsonb, updated_at = now() WHERE id = $1::uuid",
                   {user_id, hash, data.dump()}, e))
      return db_unavailable(res);
  } else {
    auto r = conn.exec(
        "WITH u AS (INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, raw_app_meta_data, email_confirmed_at) "
        "VALUES ($1, $2, $3::jsonb, '{\"provider\":\"email\",\"providers\":[\"email\"]}', CASE WHEN $4 THEN now() END) RETURNING id) "
        "INSERT INTO auth.identities (user_id, provider, provider_id, identity_data) "
        "SELECT id, 'email', id::text, json_build_object('sub', id::text, 'email', $1, 'email_verified', false, 'phone_verified', false) FROM u "
        "RETURNING user_id",
        {email, hash, data.dump(), a.cfg.autoconfirm ? "true" : "false"}, e);
    if (!r) return user_insert_failed(res, e);
    user_id = r->get(0, 0);
  }
  if (a.cfg.autoconfirm) return reply_session(res, new_session(a, conn, user_id, "password"));
  if (!send_code(a, conn, user_id, email, "signup", res)) return;
  auto user = load_user(conn, user_id);
  if (!user) return db_unavailable(res);
  user->erase("banned");
  reply_json(res, 200, *user);
}

void handle_password_grant(app& a, db_connection& conn, const json& body, httplib::Response& res) {
  const std::string email = string_field(body, "email");
  const std::string password = string_field(body, "password");
  if (email.empty() || password.empty()) return auth_error(res, 400, "validation_failed", "missing email or phone");
  bool failed = false;
  auto user = find_user_by_email(conn, email, failed);
  if (failed) return db_unavailable(res);
  if (!user || !check_password(user->password_hash, password))
    return auth_error(res, 400, "invalid_credentials", "Invalid login credentials");
  if (!user->confirmed) return auth_error(res, 400, "email_not_confirmed", "Email not confirmed");
  if (user->banned) return auth_error(res, 400, "user_banned", "User is banned");
  reply_session(res, new_session(a, conn, user->id, "password"));
}

void handle_refresh_grant(app& a, db_connection& conn, const json& body, httplib::Response& res) {
  const std::string token = string_field(body, "refresh_token");
  if (token.empty()) return auth_error(res, 400, "validation_failed", "refresh_token required");
  db_error e;
  // Only an unrevoked token can be revoked, so two racing refreshes cannot both succeed.
  auto r = conn.exec("UPDATE auth.refresh_tokens SET revoked_at = now() WHERE token_hash = $1 AND revoked_at IS NULL "
                     "RETURNING session_id, user_id",
                     {sha256_hex(token)}, e);
  if (!r) return db_unavailable(res);
  if (r->size() == 0) {
    auto used = conn.exec("SELECT session_id FROM auth.refresh_tokens WHERE token_hash = $1", {sha256_hex(token)}, e);
    if (!used) return db_unavailable(res);
    if (used->size() == 0) return auth_error(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    // A rotated token came back: treat the session as stolen and end it.
    conn.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {used->get(0, 0)}, e);
    return auth_error(res, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  const std::string session_id = r->get(0, 0);
  const std::string user_id = r->get(0, 1);
  auto alive = conn.exec("SELECT u.banned_until IS NOT NULL AND u.banned_until > now() FROM auth.sessions s "
                         "JOIN auth.users u ON u.id = s.user_id WHERE s.id = $1::uuid",
                         {session_id}, e);
  if (!alive) return db_unavailable(res);
  if (alive->size() == 0) return auth_error(res, 400, "session_not_found", "Invalid Refresh Token: Session Expired");
  if (alive->get(0, 0) == "t") return auth_error(res, 400, "user_banned", "User is banned");
  conn.exec("UPDATE auth.sessions SET refreshed_at = now() WHERE id = $1::uuid", {session_id}, e);
  reply_session(res, issue_session(a, conn, user_id, session_id, "token_refresh"));
}

void handle_pkce_grant(app& a, db_connection& conn, const json& body, httplib::Response& res) {
  const std::string code = string_field(body, "auth_code");
  const std::string verifier = string_field(body, "code_verifier");
  if (code.empty() || verifier.empty()) return auth_error(res, 400, "validation_failed", "invalid request: both auth code and code verifier should be non-empty");
  db_error e;
  auto r = conn.exec("DELETE FROM auth.flow_states WHERE auth_code_hash = $1 RETURNING user_id, code_challenge, "
                     "code_challenge_method, created_at > now() - interval '10 minutes', authentication_method",
                     {sha256_hex(code)}, e);
  if (!r) return db_unavailable(res);
  if (r->size() == 0) return auth_error(res, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
  if (r->get(0, 3) != "t") return auth_error(res, 400, "flow_state_expired", "invalid flow state, flow state has expired");
  const std::string challenge = r->get(0, 1);
  const std::string method = lower(r->get(0, 2));
  std::string computed = verifier;
  if (method == "s256") {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
    computed = base64url_encode(std::string(reinterpret_cast<char*>(digest), sizeof digest));
  }
  if (computed.size() != challenge.size() || sodium_memcmp(computed.data(), challenge.data(), challenge.size()) != 0)
    return auth_error(res, 403, "bad_code_verifier", "code challenge does not match previously saved code verifier");
  reply_session(res, new_session(a, conn, r->get(0, 0), r->get(0, 4)));
}

void handle_token(app& a, const httplib::Request& req, httplib::Response& res) {
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  const std::string grant = req.get_param_value("grant_type");
  if (grant == "password") return handle_password_grant(a, **lease, body, res);
  if (grant == "refresh_token") return handle_refresh_grant(a, **lease, body, res);
  if (grant == "pkce") return handle_pkce_grant(a, **lease, body, res);
  auth_error(res, 400, "validation_failed", "unsupported_grant_type");
}

void handle_verify(app& a, const httplib::Request& req, httplib::Response& res) {
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  const std::string type = string_field(body, "type");
  const std::string token = string_field(body, "token");
  const std::string token_hash = string_field(body, "token_hash");
  const std::string email = string_field(body, "email");
  std::vector<std::string> kinds;
  if (type == "signup") kinds = {"signup"};
  else if (type == "recovery") kinds = {"recovery"};
  else if (type == "email" || type == "magiclink") kinds = {"signup", "magiclink"};
  else if (type == "email_change") kinds = {"email_change"};
  else if (type == "invite") kinds = {"invite"};
  else return auth_error(res, 400, "validation_failed", "Verify requires a verification type");
  if (token_hash.empty() && (token.empty() || email.empty()))
    return auth_error(res, 400, "validation_failed", "Verify requires either a token or a token hash");
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  auto& conn = **lease;
  db_error e;
  json kind_list = kinds;
  auto r = token_hash.empty()
               ? conn.exec("DELETE FROM auth.one_time_tokens WHERE code_hash = $1 AND email = lower($2) "
                           "AND kind IN (SELECT json_array_elements_text($3::json)) AND created_at > now() - make_interval(secs => $4::int) "
                           "RETURNING user_id, kind",
                           {sha256_hex(lower(email) + ":" + token), email, kind_list.dump(), std::to_string(a.cfg.code_lifetime)}, e)
               : conn.exec("DELETE FROM auth.one_time_tokens WHERE token_hash = $1 "
                           "AND kind IN (SELECT json_array_elements_text($2::json)) AND created_at > now() - make_interval(secs => $3::int) "
                           "RETURNING user_id, kind",
                           {sha256_hex(token_hash), kind_list.dump(), std::to_string(a.cfg.code_lifetime)}, e);
  if (!r) return db_unavailable(res);
  if (r->size() == 0) return auth_error(res, 403, "otp_expired", "Token has expired or is invalid");
  const std::string user_id = r->get(0, 0);
  const std::string kind = r->get(0, 1);
  if (kind == "signup" || kind == "magiclink" || kind == "invite") {
    conn.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now() WHERE id = $1::uuid",
              {user_id}, e);
    conn.exec("UPDATE auth.identities SET identity_data = identity_data || '{\"email_verified\": true}' WHERE user_id = $1::uuid AND provider = 'email'",
              {user_id}, e);
  } else if (kind == "email_change") {
    auto changed = conn.exec("UPDATE auth.users SET email = email_change, email_change = NULL, email_confirmed_at = now(), "
                             "is_anonymous = false, updated_at = now(), "
                             "raw_app_meta_data = raw_app_meta_data || '{\"provider\":\"email\",\"providers\":[\"email\"]}' "
                             "WHERE id = $1::uuid AND email_change IS NOT NULL RETURNING email",
                             {user_id}, e);
    if (!changed) return auth_error(res, 422, "email_exists", "A user with this email address has already been registered");
    if (changed->size())
      conn.exec("INSERT INTO auth.identities (user_id, provider, provider_id, identity_data) "
                "VALUES ($1::uuid, 'email', $1, json_build_object('sub', $1, 'email', $2::text, 'email_verified', true)) "
                "ON CONFLICT (provider, provider_id) DO UPDATE SET identity_data = EXCLUDED.identity_data",
                {user_id, changed->get(0, 0)}, e);
  }
  reply_session(res, new_session(a, conn, user_id, "otp"));
}

void handle_resend(app& a, const httplib::Request& req, httplib::Response& res, const std::string& forced_type) {
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  const std::string email = string_field(body, "email");
  const std::string type = forced_type.empty() ? string_field(body, "type") : forced_type;
  if (!valid_email(email)) return auth_error(res, 400, "validation_failed", "Unable to validate email address: invalid format");
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  auto& conn = **lease;
  bool failed = false;
  auto user = find_user_by_email(conn, email, failed);
  if (failed) return db_unavailable(res);
  // Unknown addresses get the same empty answer, so the endpoint does not reveal who has an account.
  if (type == "signup" && user && !user->confirmed) {
    if (!send_code(a, conn, user->id, email, "signup", res)) return;
  } else if (type == "recovery" && user && !user->banned) {
    if (!send_code(a, conn, user->id, email, "recovery", res)) return;
  } else if (type == "magiclink" && user && !user->banned) {
    if (!send_code(a, conn, user->id, email, "magiclink", res)) return;
  } else if (type != "signup" && type != "recovery" && type != "magiclink" && type != "email_change") {
    return auth_error(res, 400, "validation_failed", "Missing one of these types: signup, email_change, sms, phone_change");
  }
  reply_json(res, 200, json::object());
}

std::optional<request_identity> user_token(app& a, const httplib::Request& req, httplib::Response& res, bool& done) {
  done = false;
  std::string why;
  auto id = identify(a, req, why);
  if (!id) {
    done = true;
    auth_error(res, why == "expired" ? 401 : 403, "bad_jwt",
               why == "expired" ? "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"
                                : "invalid JWT: unable to parse or verify signature");
    return std::nullopt;
  }
  if (id->user_id.empty() || !id->claims.contains("session_id") || !id->claims["session_id"].is_string()) {
    done = true;
    auth_error(res, 403, "bad_jwt", "invalid claim: missing sub claim");
    return std::nullopt;
  }
  return id;
}

// The user behind a token must still exist and its session must not have been ended.
bool session_alive(db_connection& conn, const request_identity& id, httplib::Response& res) {
  db_error e;
  const std::string session = id.claims.value("session_id", "");
  auto r = conn.exec("SELECT (SELECT count(*) FROM auth.users WHERE id = $1::uuid), "
                     "(SELECT count(*) FROM auth.sessions WHERE id = nullif($2, '')::uuid AND user_id = $1::uuid)",
                     {id.user_id, session}, e);
  if (!r) {
    auth_error(res, 403, "bad_jwt", "invalid JWT: malformed claims");
    return false;
  }
  if (r->get(0, 0) == "0") {
    auth_error(res, 403, "user_not_found", "User from sub claim in JWT does not exist");
    return false;
  }
  if (r->get(0, 1) == "0") {
    auth_error(res, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return false;
  }
  return true;
}

void handle_get_user(app& a, const httplib::Request& req, httplib::Response& res) {
  bool done;
  auto id = user_token(a, req, res, done);
  if (done) return;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  if (!session_alive(**lease, *id, res)) return;
  auto user = load_user(**lease, id->user_id);
  if (!user) return auth_error(res, 403, "user_not_found", "User from sub claim in JWT does not exist");
  if ((*user)["banned"] == true) return auth_error(res, 403, "user_banned", "User is banned");
  user->erase("banned");
  reply_json(res, 200, *user);
}

void handle_update_user(app& a, const httplib::Request& req, httplib::Response& res) {
  bool done;
  auto id = user_token(a, req, res, done);
  if (done) return;
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  auto& conn = **lease;
  if (!session_alive(conn, *id, res)) return;
  db_error e;
  if (body.contains("password") && body["password"].is_string()) {
    const std::string password = body["password"];
    if (password.size() < 6) {
      res.set_header("X-Supabase-Api-Version", "2024-01-01");
      return reply_json(res, 422, {{"code", "weak_password"}, {"error_code", "weak_password"},
                                   {"msg", "Password should be at least 6 characters."},
                                   {"weak_password", {{"reasons", json::array({"length"})}}}});
    }
    if (!conn.exec("UPDATE auth.users SET encrypted_password = $2, updated_at = now() WHERE id = $1::uuid",
                   {id->user_id, hash_password(password)}, e))
      return db_unavailable(res);
  }
  if (body.contains("data") && body["data"].is_object()) {
    // Top-level keys replace, a null removes: how the hosted service merges metadata.
    if (!conn.exec("UPDATE auth.users SET raw_user_meta_data = (SELECT coalesce(jsonb_object_agg(k, v), '{}') "
                   "FROM jsonb_each(raw_user_meta_data || $2::jsonb) AS x(k, v) WHERE v <> 'null'::jsonb), "
                   "updated_at = now() WHERE id = $1::uuid",
                   {id->user_id, body["data"].dump()}, e))
      return db_unavailable(res);
  }
  if (body.contains("email") && body["email"].is_string()) {
    const std::string email = body["email"];
    if (!valid_email(email)) return auth_error(res, 400, "validation_failed", "Unable to validate email address: invalid format");
    bool failed = false;
    auto other = find_user_by_email(conn, email, failed);
    if (failed) return db_unavailable(res);
    if (other && other->id != id->user_id) return auth_error(res, 422, "email_exists", "A user with this email address has already been registered");
    if (!other) {
      if (!conn.exec("UPDATE auth.users SET email_change = $2, updated_at = now() WHERE id = $1::uuid", {id->user_id, email}, e))
        return db_unavailable(res);
      if (!send_code(a, conn, id->user_id, email, "email_change", res)) return;
    }
  }
  auto user = load_user(conn, id->user_id);
  if (!user) return db_unavailable(res);
  user->erase("banned");
  reply_json(res, 200, *user);
}

void handle_logout(app& a, const httplib::Request& req, httplib::Response& res) {
  bool done;
  auto id = user_token(a, req, res, done);
  if (done) return;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
  const std::string session = id->claims.value("session_id", "");
  db_error e;
  if (scope == "local")
    (*lease)->exec("DELETE FROM auth.sessions WHERE id = nullif($1, '')::uuid AND user_id = $2::uuid", {session, id->user_id}, e);
  else if (scope == "others")
    (*lease)->exec("DELETE FROM auth.sessions WHERE user_id = $2::uuid AND id <> nullif($1, '')::uuid", {session, id->user_id}, e);
  else if (scope == "global")
    (*lease)->exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid", {id->user_id}, e);
  else return auth_error(res, 400, "validation_failed", "Unsupported logout scope");
  res.status = 204;
}

void handle_authorize(app& a, const httplib::Request& req, httplib::Response& res) {
  const std::string provider = req.get_param_value("provider");
  const std::string redirect_to = req.get_param_value("redirect_to");
  if (provider != "google") return auth_error(res, 400, "validation_failed", "Unsupported provider: provider is not enabled");
  if (redirect_to.empty() || !redirect_allowed(a, redirect_to))
    return auth_error(res, 400, "validation_failed", "redirect_to is not an allowed address");
  std::string email = req.get_param_value("login_hint");
  if (email.empty()) {
    // The local stand-in for Google's account chooser: one field, then the same request again.
    std::string hidden;
    for (const auto& [k, v] : req.params)
      if (k != "login_hint") hidden += "<input type=\"hidden\" name=\"" + html_escape(k) + "\" value=\"" + html_escape(v) + "\">";
    res.set_content("<!doctype html><html lang=\"tr\"><meta charset=\"utf-8\"><title>Google ile giriş (yerel)</title>"
                    "<body style=\"font-family:sans-serif;max-width:28rem;margin:4rem auto\"><h1>Google ile giriş (yerel)</h1>"
                    "<p>Bu yerel sunucu Google yerine geçer. Giriş yapılacak e-posta adresini yazın.</p>"
                    "<form method=\"get\" action=\"/auth/v1/authorize\">" + hidden +
                        "<input type=\"email\" name=\"login_hint\" required autofocus style=\"width:100%\">"
                        "<p><button type=\"submit\">Devam et</button></p></form></body></html>",
                    "text/html; charset=utf-8");
    return;
  }
  auto fail_redirect = [&](const std::string& error, const std::string& description) {
    const char sep = redirect_to.find('?') == std::string::npos ? '?' : '&';
    res.set_redirect(redirect_to + sep + "error=" + error + "&error_description=" + url_encode(description));
  };
  if (!valid_email(email)) return fail_redirect("invalid_request", "Unable to validate email address: invalid format");
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  auto& conn = **lease;
  db_error e;
  bool failed = false;
  auto user = find_user_by_email(conn, email, failed);
  if (failed) return db_unavailable(res);
  std::string user_id;
  const std::string name = email.substr(0, email.find('@'));
  const json google_data = {{"email", email}, {"email_verified", true}, {"full_name", name}, {"name", name}, {"sub", sha256_hex(lower(email)).substr(0, 21)}, {"iss", "https://accounts.google.com"}};
  if (user) {
    if (user->banned) return fail_redirect("access_denied", "User is banned");
    user_id = user->id;
    // Google vouches for the address, so an unconfirmed e-mail account becomes confirmed.
    conn.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()), "
              "raw_app_meta_data = jsonb_set(raw_app_meta_data, '{providers}', "
              "  (SELECT to_jsonb(array_agg(DISTINCT p)) FROM jsonb_array_elements_text(coalesce(raw_app_meta_data->'providers', '[]') || '[\"google\"]') p)) "
              "WHERE id = $1::uuid", {user_id}, e);
  } else {
    auto r = conn.exec("INSERT INTO auth.users (email, raw_user_meta_data, raw_app_meta_data, email_confirmed_at) "
                       "VALUES ($1, $2::jsonb, '{\"provider\":\"google\",\"providers\":[\"google\"]}', now()) RETURNING id",
                       {email, google_data.dump()}, e);
    if (!r) return fail_redirect("server_error", "Database error saving new user");
    user_id = r->get(0, 0);
  }
  conn.exec("INSERT INTO auth.identities (user_id, provider, provider_id, identity_data, last_sign_in_at) "
            "VALUES ($1::uuid, 'google', $2, $3::jsonb, now()) ON CONFLICT (provider, provider_id) DO UPDATE SET last_sign_in_at = now()",
            {user_id, google_data["sub"].get<std::string>(), google_data.dump()}, e);
  const std::string challenge = req.get_param_value("code_challenge");
  if (challenge.empty()) {
    // Implicit flow: tokens in the fragment.
    auto session = new_session(a, conn, user_id, "oauth");
    if (!session) return db_unavailable(res);
    res.set_redirect(redirect_to + "#access_token=" + (*session)["access_token"].get<std::string>() +
                     "&expires_at=" + std::to_string((*session)["expires_at"].get<long long>()) +
                     "&expires_in=" + std::to_string(a.cfg.jwt_expiry) + "&provider_token=&refresh_token=" +
                     (*session)["refresh_token"].get<std::string>() + "&token_type=bearer");
    return;
  }
  const std::string code = random_token(24);
  std::string method = req.get_param_value("code_challenge_method");
  if (method.empty()) method = "plain";
  if (!conn.exec("INSERT INTO auth.flow_states (auth_code_hash, user_id, code_challenge, code_challenge_method, provider, authentication_method) "
                 "VALUES ($1, $2::uuid, $3, $4, 'google', 'oauth')",
                 {sha256_hex(code), user_id, challenge, lower(method)}, e))
    return db_unavailable(res);
  const char sep = redirect_to.find('?') == std::string::npos ? '?' : '&';
  res.set_redirect(redirect_to + sep + "code=" + code);
}

// ------------------------------------------------------------------ admin (service role)

bool require_service_role(app& a, const httplib::Request& req, httplib::Response& res) {
  std::string why;
  auto who = identify(a, req, why);
  if (who && who->role == "service_role") return true;
  auth_error(res, 403, "not_admin", "User not allowed");
  return false;
}

// "none", or a duration like "24h", "90m", "3600s" (what the hosted admin API takes).
std::optional<long long> ban_seconds(const std::string& text) {
  if (text == "none") return 0;
  if (text.size() < 2) return std::nullopt;
  const char unit = text.back();
  const long long factor = unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : 0;
  if (!factor) return std::nullopt;
  long long n = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || n > 1000000000LL) return std::nullopt;
    n = n * 10 + (text[i] - '0');
  }
  return n * factor;
}

void handle_admin_create_user(app& a, const httplib::Request& req, httplib::Response& res) {
  if (!require_service_role(a, req, res)) return;
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  const std::string email = string_field(body, "email");
  const std::string password = string_field(body, "password");
  if (!valid_email(email)) return auth_error(res, 400, "validation_failed", "Unable to validate email address: invalid format");
  const json metadata = body.contains("user_metadata") && body["user_metadata"].is_object() ? body["user_metadata"] : json::object();
  const bool confirm = body.contains("email_confirm") && body["email_confirm"] == true;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  db_error e;
  auto r = (*lease)->exec(
      "WITH u AS (INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, raw_app_meta_data, email_confirmed_at) "
      "VALUES ($1, nullif($2, ''), $3::jsonb, '{\"provider\":\"email\",\"providers\":[\"email\"]}', CASE WHEN $4 THEN now() END) RETURNING id) "
      "INSERT INTO auth.identities (user_id, provider, provider_id, identity_data) "
      "SELECT id, 'email', id::text, json_build_object('sub', id::text, 'email', $1, 'email_verified', $4) FROM u RETURNING user_id",
      {email, password.empty() ? "" : hash_password(password), metadata.dump(), confirm ? "true" : "false"}, e);
  if (!r) {
    if (e.sqlstate == "23505") return auth_error(res, 422, "email_exists", "A user with this email address has already been registered");
    return user_insert_failed(res, e);
  }
  auto user = load_user(**lease, r->get(0, 0));
  if (!user) return db_unavailable(res);
  user->erase("banned");
  reply_json(res, 200, *user);
}

void handle_admin_update_user(app& a, const httplib::Request& req, httplib::Response& res, const std::string& id) {
  if (!require_service_role(a, req, res)) return;
  bool ok;
  json body = parse_body(req, res, ok);
  if (!ok) return;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  auto& conn = **lease;
  db_error e;
  auto exists = conn.exec("SELECT 1 FROM auth.users WHERE id::text = $1", {id}, e);
  if (!exists || exists->size() == 0) return auth_error(res, 404, "user_not_found", "User not found");
  if (body.contains("ban_duration") && body["ban_duration"].is_string()) {
    auto seconds = ban_seconds(body["ban_duration"]);
    if (!seconds) return auth_error(res, 400, "validation_failed", "invalid format for ban duration");
    conn.exec("UPDATE auth.users SET banned_until = CASE WHEN $2::bigint = 0 THEN NULL ELSE now() + make_interval(secs => $2::bigint) END "
              "WHERE id::text = $1", {id, std::to_string(*seconds)}, e);
    // A ban ends every session, as on the hosted service.
    if (*seconds > 0) conn.exec("DELETE FROM auth.sessions WHERE user_id::text = $1", {id}, e);
  }
  if (body.contains("user_metadata") && body["user_metadata"].is_object())
    conn.exec("UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb WHERE id::text = $1", {id, body["user_metadata"].dump()}, e);
  if (body.contains("password") && body["password"].is_string())
    conn.exec("UPDATE auth.users SET encrypted_password = $2 WHERE id::text = $1", {id, hash_password(body["password"])}, e);
  if (body.contains("email_confirm") && body["email_confirm"] == true)
    conn.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) WHERE id::text = $1", {id}, e);
  auto user = load_user(conn, id);
  if (!user) return db_unavailable(res);
  user->erase("banned");
  reply_json(res, 200, *user);
}

void handle_admin_delete_user(app& a, const httplib::Request& req, httplib::Response& res, const std::string& id) {
  if (!require_service_role(a, req, res)) return;
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return db_unavailable(res);
  db_error e;
  auto r = (*lease)->exec("DELETE FROM auth.users WHERE id::text = $1 RETURNING id", {id}, e);
  if (!r) return db_unavailable(res);
  if (r->size() == 0) return auth_error(res, 404, "user_not_found", "User not found");
  reply_json(res, 200, json::object());
}

}  // namespace

void register_auth_routes(httplib::Server& server, app& a) {
  server.Post("/auth/v1/signup", [&a](const httplib::Request& req, httplib::Response& res) { handle_signup(a, req, res); });
  server.Post("/auth/v1/token", [&a](const httplib::Request& req, httplib::Response& res) { handle_token(a, req, res); });
  server.Post("/auth/v1/verify", [&a](const httplib::Request& req, httplib::Response& res) { handle_verify(a, req, res); });
  server.Post("/auth/v1/resend", [&a](const httplib::Request& req, httplib::Response& res) { handle_resend(a, req, res, ""); });
  server.Post("/auth/v1/recover", [&a](const httplib::Request& req, httplib::Response& res) { handle_resend(a, req, res, "recovery"); });
  server.Post("/auth/v1/otp", [&a](const httplib::Request& req, httplib::Response& res) { handle_resend(a, req, res, "magiclink"); });
  server.Get("/auth/v1/user", [&a](const httplib::Request& req, httplib::Response& res) { handle_get_user(a, req, res); });
  server.Put("/auth/v1/user", [&a](const httplib::Request& req, httplib::Response& res) { handle_update_user(a, req, res); });
  server.Post("/auth/v1/logout", [&a](const httplib::Request& req, httplib::Response& res) { handle_logout(a, req, res); });
  server.Get("/auth/v1/authorize", [&a](const httplib::Request& req, httplib::Response& res) { handle_authorize(a, req, res); });
  server.Post("/auth/v1/admin/users", [&a](const httplib::Request& req, httplib::Response& res) { handle_admin_create_user(a, req, res); });
  server.Put(R"(/auth/v1/admin/users/([0-9a-fA-F-]{36}))", [&a](const httplib::Request& req, httplib::Response& res) {
    handle_admin_update_user(a, req, res, req.matches[1]);
  });
  server.Delete(R"(/auth/v1/admin/users/([0-9a-fA-F-]{36}))", [&a](const httplib::Request& req, httplib::Response& res) {
    handle_admin_delete_user(a, req, res, req.matches[1]);
  });
  server.Get("/auth/v1/settings", [](const httplib::Request&, httplib::Response& res) {
    reply_json(res, 200, {{"external", {{"email", true}, {"google", true}, {"anonymous_users", true}}},
                          {"disable_signup", false}, {"mailer_autoconfirm", false}});
  });
  server.Get("/auth/v1/health", [](const httplib::Request&, httplib::Response& res) {
    reply_json(res, 200, {{"name", "doravek-local-auth"}, {"description", "yerel kimlik doğrulama"}});
  });
}

}  // namespace doravek::backend
