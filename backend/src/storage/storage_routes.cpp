// /storage/v1 as the storage client of supabase-js calls it: buckets (changed with the service key
// only), objects uploaded (POST, PUT, x-upsert; a multipart part's type is the content type),
// downloaded, listed, removed and signed. Each call runs as the caller's own statement on
// storage.objects inside one transaction, so the row-level policies alone decide; the bytes live
// in object_files, placed inside that transaction and removed after it.
#include "storage_routes.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "../jwt.hpp"
#include "doravek/text/utf.hpp"
#include "object_files.hpp"
#include "signed_url.hpp"

namespace doravek::backend::storage {

namespace {

using json = nlohmann::json;

struct failure {
  int status = 400;
  std::string error;
  std::string message;
};

void reply_failure(httplib::Response& res, const failure& f) {
  reply_json(res, f.status, {{"statusCode", std::to_string(f.status)}, {"error", f.error}, {"message", f.message}});
}

failure from_db(const db_error& e) {
  if (e.sqlstate == "42501") return {403, "Unauthorized", "Bu işlem için yetkiniz yok (satır güvenliği politikası)."};
  if (e.sqlstate == "23505") return {409, "Duplicate", "Bu adla bir dosya zaten var."};
  if (e.sqlstate == "23503") return {404, "Bucket not found", "Depolama alanı bulunamadı."};
  if (e.sqlstate == "23514" || e.sqlstate == "22P02" || e.sqlstate == "22001")
    return {400, "InvalidKey", "Dosya adı ya da değer geçersiz."};
  log_line("storage", "veritabanı hatası: " + e.message);
  return {500, "internal", "Depolamada bir sorun oluştu, lütfen tekrar deneyin."};
}

std::optional<request_identity> caller(const app& a, const httplib::Request& req, httplib::Response& res) {
  std::string why;
  auto who = identify(a, req, why);
  if (!who) {
    reply_failure(res, {why == "missing" ? 400 : 403, why == "expired" ? "InvalidJWT" : "Unauthorized",
                        why == "expired" ? "Oturumun süresi doldu." : "Geçersiz ya da eksik oturum anahtarı."});
    return std::nullopt;
  }
  return who;
}

// BEGIN as the caller; `body` returns a failure to roll back. `after_commit` runs only once the
// transaction is committed; `after_rollback` whenever it is not.
template <typename Body>
std::optional<failure> as_caller(app& a, const request_identity& who, Body&& body,
                                 const std::function<void()>& after_rollback = {}) {
  std::string problem;
  auto lease = a.api.acquire(problem);
  if (!lease) return failure{503, "internal", "Veritabanına bağlanılamadı."};
  auto& conn = **lease;
  db_error e;
  std::optional<failure> result;
  if (!conn.exec_simple("BEGIN", e) ||
      !conn.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                 "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $1, true)",
                 {who.role, who.claims.dump(), who.user_id}, e))
    result = from_db(e);
  else
    result = body(conn);
  db_error end;
  if (!result && !conn.exec_simple("COMMIT", end)) result = from_db(end);
  if (result) {
    conn.exec_simple("ROLLBACK", end);
    if (after_rollback) after_rollback();
  }
  return result;
}

bool valid_key(const std::string& name) {
  if (name.empty() || name.size() > 1024 || name.front() == '/' || name.back() == '/') return false;
  if (name.find("//") != std::string::npos || name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string file_name_of(const std::string& key) {
  const auto slash = key.rfind('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

bool mime_allowed(const std::string& mime, const json& allowed) {
  if (!allowed.is_array() || allowed.empty()) return true;
  for (const auto& item : allowed) {
    if (!item.is_string()) continue;
    const std::string pattern = item.get<std::string>();
    if (pattern == mime) return true;
    if (pattern.size() > 2 && pattern.substr(pattern.size() - 2) == "/*" &&
        mime.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0)
      return true;
  }
  return false;
}

std::string bare_mime(std::string type) {
  const auto semi = type.find(';');
  if (semi != std::string::npos) type.resize(semi);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  while (!type.empty() && type.front() == ' ') type.erase(type.begin());
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type.empty() ? "application/octet-stream" : type;
}

// The storage client puts the name through URLSearchParams and then encodeURI, so a Turkish name
// arrives percent-encoded twice: once decoded by the server it is still "%C5%9F". A second
// decoding is taken only when it gives well-formed UTF-8 with no control characters.
std::string twice_encoded_name(const std::string& once) {
  if (once.find('%') == std::string::npos) return once;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < once.size(); ++i) {
    if (once[i] != '%') {
      out += once[i];
      continue;
    }
    if (i + 2 >= once.size() || hex(once[i + 1]) < 0 || hex(once[i + 2]) < 0) return once;
    out += static_cast<char>(hex(once[i + 1]) * 16 + hex(once[i + 2]));
    i += 2;
  }
  for (unsigned char c : out)
    if (c < 0x20 || c == 0x7f) return once;
  return doravek::text::sanitize_utf8(out) == out ? out : once;
}

struct service {
  app& a;
  object_files files;

  // ---------------------------------------------------------------- objects

  void upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
              const std::string& bucket, const std::string& key, bool update) {
    auto who = caller(a, req, res);
    if (!who) return;
    if (!valid_key(key)) return reply_failure(res, {400, "InvalidKey", "Dosya adı geçersiz."});
    long long limit = static_cast<long long>(a.cfg.max_body);
    json allowed;
    auto looked_up = as_caller(a, *who, [&](db_connection& conn) -> std::optional<failure> {
      db_error e;
      auto r = conn.exec("SELECT file_size_limit, coalesce(to_json(allowed_mime_types), 'null')::text FROM storage.buckets WHERE id = $1",
                         {bucket}, e);
      if (!r) return from_db(e);
      if (r->size() == 0) return failure{404, "Bucket not found", "Depolama alanı bulunamadı."};
      if (!r->is_null(0, 0)) limit = std::min(limit, std::atoll(r->get(0, 0).c_str()));
      allowed = json::parse(r->get(0, 1), nullptr, false);
      return std::nullopt;
    });
    if (looked_up) return reply_failure(res, *looked_up);

    auto pending = files.begin();
    if (!pending) return reply_failure(res, {500, "internal", "Dosya geçici olarak yazılamadı."});
    // Sizes are counted as the bytes arrive, whatever a header declares; past the limit the rest
    // is read and dropped so the client still gets the answer.
    long long received = 0;
    bool too_big = false, write_failed = false, in_file = false;
    int file_parts = 0;
    std::string type = req.get_header_value("Content-Type");
    auto take = [&](const char* data, std::size_t n) {
      if (!in_file) return true;
      received += static_cast<long long>(n);
      if (received > limit) too_big = true;
      else if (!pending->append(data, n)) write_failed = true;
      return true;
    };
    bool read;
    if (req.is_multipart_form_data()) {
      read = reader(
          [&](const httplib::MultipartFormData& part) {
            in_file = !part.filename.empty() || part.name.empty();
            if (in_file) {
              ++file_parts;
              type = part.content_type;
            }
            return true;
          },
          take);
    } else {
      in_file = file_parts = 1;
      read = reader(take);
    }
    if (!read && res.status == 413) too_big = true;
    if (too_big) return reply_failure(res, {413, "Payload too large", "Dosya izin verilen boyutu aşıyor."});
    if (!read || file_parts != 1) return reply_failure(res, {400, "InvalidRequest", "Yüklenecek dosya okunamadı."});
    if (write_failed) return reply_failure(res, {500, "internal", "Dosya diske yazılamadı."});
    const std::string mime = bare_mime(type);
    if (!mime_allowed(mime, allowed)) return reply_failure(res, {415, "invalid_mime_type", "Bu dosya türü bu alana yüklenemez: " + mime});

    const json metadata = {{"size", received}, {"mimetype", mime}, {"contentLength", received},
                           {"cacheControl", "max-age=3600"}, {"httpStatusCode", 200}};
    const bool upsert = update || req.get_header_value("x-upsert") == "true";
    std::string new_id, old_id;
    auto written = as_caller(
        a, *who,
        [&](db_connection& conn) -> std::optional<failure> {
          db_error e;
          std::optional<db_rows> r;
          if (update)
            r = conn.exec("WITH old AS (SELECT id FROM storage.objects WHERE bucket_id = $1 AND name = $2 FOR UPDATE) "
                          "UPDATE storage.objects o SET id = gen_random_uuid(), metadata = $3::jsonb, updated_at = now() "
                          "FROM old WHERE o.id = old.id RETURNING o.id::text, old.id::text",
                          {bucket, key, metadata.dump()}, e);
          else if (upsert)
            r = conn.exec("WITH old AS (SELECT id FROM storage.objects WHERE bucket_id = $1 AND name = $2) "
                          "INSERT INTO storage.objects AS o (bucket_id, name, owner, metadata) VALUES ($1, $2, auth.uid(), $3::jsonb) "
                          "ON CONFLICT (bucket_id, name) DO UPDATE SET id = gen_random_uuid(), metadata = EXCLUDED.metadata, "
                          "owner = EXCLUDED.owner, updated_at = now() RETURNING o.id::text, (SELECT id::text FROM old)",
                          {bucket, key, metadata.dump()}, e);
          else
            r = conn.exec("INSERT INTO storage.objects (bucket_id, name, owner, metadata) VALUES ($1, $2, auth.uid(), $3::jsonb) "
                          "RETURNING id::text, NULL",
                          {bucket, key, metadata.dump()}, e);
          if (!r) return from_db(e);
          if (r->size() == 0) return failure{404, "not_found", "Dosya bulunamadı."};
          new_id = r->get(0, 0);
          old_id = r->is_null(0, 1) ? "" : r->get(0, 1);
          if (!pending->place(files.path_of(new_id))) return failure{500, "internal", "Dosya diske yazılamadı."};
          return std::nullopt;
        },
        [&] {
          if (!new_id.empty()) files.remove(new_id);
        });
    if (written) return reply_failure(res, *written);
    if (!old_id.empty()) files.remove(old_id);
    reply_json(res, 200, {{"Id", new_id}, {"Key", bucket + "/" + key}});
  }

  void serve_file(httplib::Response& res, const std::string& object_id, const json& metadata, const std::string& download_as) {
    auto in = std::make_shared<std::ifstream>(files.path_of(object_id), std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(files.path_of(object_id), ec);
    if (!*in || ec) return reply_failure(res, {404, "not_found", "Dosya bulunamadı."});
    const std::string mime = metadata.is_object() && metadata.contains("mimetype") && metadata["mimetype"].is_string()
                                 ? metadata["mimetype"].get<std::string>()
                                 : "application/octet-stream";
    // Whatever was uploaded is served as data, never as a page of this origin.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    res.set_header("Cache-Control", "private, no-store");
    if (!download_as.empty()) res.set_header("Content-Disposition", attachment_disposition(download_as));
    res.status = 200;
    res.set_content_provider(static_cast<std::size_t>(size), mime, [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
      in->seekg(static_cast<std::streamoff>(offset));
      in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = in->gcount();
      if (got <= 0) return false;
      sink.write(buffer.data(), static_cast<std::size_t>(got));
      return true;
    });
  }

  std::string download_name(const httplib::Request& req, const std::string& key) {
    if (!req.has_param("download")) return "";
    const std::string wanted = twice_encoded_name(req.get_param_value("download"));
    return wanted.empty() ? file_name_of(key) : wanted;
  }

  void download(const httplib::Request& req, httplib::Response& res, const std::string& bucket, const std::string& key) {
    auto who = caller(a, req, res);
    if (!who) return;
    std::string id;
    json metadata;
    auto failed = as_caller(a, *who, [&](db_connection& conn) -> std::optional<failure> {
      db_error e;
      auto r = conn.exec("SELECT id::text, metadata::text FROM storage.objects WHERE bucket_id = $1 AND name = $2", {bucket, key}, e);
      if (!r) return from_db(e);
      if (r->size() == 0) return failure{404, "not_found", "Dosya bulunamadı."};
      id = r->get(0, 0);
      metadata = json::parse(r->get(0, 1), nullptr, false);
      return std::nullopt;
    });
    if (failed) return reply_failure(res, *failed);
    serve_file(res, id, metadata, download_name(req, key));
  }

  void signed_download(const httplib::Request& req, httplib::Response& res, const std::string& bucket, const std::string& key) {
    std::string why;
    auto granted = verify_object_url(req.get_param_value("token"), bucket, key, unix_now(), a.cfg.jwt_secret, why);
    if (!granted)
      return reply_failure(res, {400, "InvalidJWT", why == "expired" ? "Bağlantının süresi doldu." : "Bağlantı geçersiz."});
    std::string problem;
    auto lease = a.admin.acquire(problem);
    if (!lease) return reply_failure(res, {503, "internal", "Veritabanına bağlanılamadı."});
    db_error e;
    auto r = (*lease)->exec("SELECT metadata::text FROM storage.objects WHERE id::text = $1 AND bucket_id = $2 AND name = $3",
                            {granted->object_id, bucket, key}, e);
    if (!r) return reply_failure(res, from_db(e));
    if (r->size() == 0) return reply_failure(res, {404, "not_found", "Dosya bulunamadı."});
    serve_file(res, granted->object_id, json::parse(r->get(0, 0), nullptr, false), download_name(req, key));
  }

  void sign(const httplib::Request& req, httplib::Response& res, const std::string& bucket, const json& body,
            const std::optional<std::string>& single_key) {
    auto who = caller(a, req, res);
    if (!who) return;
    const long long expires_in = body.is_object() && body.contains("expiresIn") && body["expiresIn"].is_number_integer()
                                     ? body["expiresIn"].get<long long>()
                                     : 0;
    if (expires_in <= 0 || expires_in > 7LL * 24 * 3600)
      return reply_failure(res, {400, "InvalidRequest", "Geçerlilik süresi 1 saniye ile 7 gün arasında olmalı."});
    std::vector<std::string> keys;
    if (single_key) keys.push_back(*single_key);
    else if (body.contains("paths") && body["paths"].is_array() && body["paths"].size() <= 1000)
      for (const auto& p : body["paths"])
        if (p.is_string()) keys.push_back(p);
    if (keys.empty()) return reply_failure(res, {400, "InvalidRequest", "İmzalanacak dosya yok."});
    std::map<std::string, std::string> ids;
    auto failed = as_caller(a, *who, [&](db_connection& conn) -> std::optional<failure> {
      db_error e;
      auto r = conn.exec("SELECT name, id::text FROM storage.objects WHERE bucket_id = $1 "
                         "AND name IN (SELECT jsonb_array_elements_text($2::jsonb))",
                         {bucket, json(keys).dump()}, e);
      if (!r) return from_db(e);
      for (int i = 0; i < r->size(); ++i) ids[r->get(i, 0)] = r->get(i, 1);
      return std::nullopt;
    });
    if (failed) return reply_failure(res, *failed);
    const std::int64_t expires_at = unix_now() + expires_in;
    auto url_for = [&](const std::string& key) {
      return "/object/sign/" + bucket + "/" + key + "?token=" + sign_object_url({bucket, key, ids[key]}, expires_at, a.cfg.jwt_secret);
    };
    if (single_key) {
      if (!ids.count(*single_key)) return reply_failure(res, {404, "not_found", "Dosya bulunamadı."});
      return reply_json(res, 200, {{"signedURL", url_for(*single_key)}});
    }
    json out = json::array();
    for (const auto& key : keys) {
      if (ids.count(key)) out.push_back({{"error", nullptr}, {"path", key}, {"signedURL", url_for(key)}});
      else out.push_back({{"error", "Either the object does not exist or you do not have access to it"}, {"path", key}, {"signedURL", nullptr}});
    }
    reply_json(res, 200, out);
  }

  void list(const httplib::Request& req, httplib::Response& res, const std::string& bucket, const json& body) {
    auto who = caller(a, req, res);
    if (!who) return;
    if (!body.is_object()) return reply_failure(res, {400, "InvalidRequest", "İstek geçersiz."});
    std::string prefix = body.value("prefix", std::string());
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    const long long limit = std::clamp<long long>(body.contains("limit") && body["limit"].is_number_integer() ? body["limit"].get<long long>() : 100, 1, 1000);
    const long long offset = std::max<long long>(body.contains("offset") && body["offset"].is_number_integer() ? body["offset"].get<long long>() : 0, 0);
    const std::string search = body.contains("search") && body["search"].is_string() ? body["search"].get<std::string>() : "";
    // Sorting names only ever come from this table, never from the request.
    std::string column = "item COLLATE \"C\"", order = "ASC";
    if (body.contains("sortBy") && body["sortBy"].is_object()) {
      const std::string c = body["sortBy"].value("column", std::string("name"));
      if (c == "updated_at" || c == "created_at" || c == "last_accessed_at") column = c;
      if (body["sortBy"].value("order", std::string("asc")) == "desc") order = "DESC";
    }
    std::string rows = "[]";
    auto failed = as_caller(a, *who, [&](db_connection& conn) -> std::optional<failure> {
      db_error e;
      auto r = conn.exec(
          "WITH matched AS (SELECT o.*, substr(o.name, length($2) + 1) AS rest FROM storage.objects o "
          "  WHERE o.bucket_id = $1 AND left(o.name, length($2)) = $2), "
          "items AS (SELECT DISTINCT ON (split_part(rest, '/', 1)) split_part(rest, '/', 1) AS item, position('/' in rest) > 0 AS folder, "
          "  id, metadata, created_at, updated_at, last_accessed_at FROM matched "
          "  WHERE $5 = '' OR starts_with(lower(split_part(rest, '/', 1)), lower($5)) "
          "  ORDER BY split_part(rest, '/', 1), position('/' in rest) > 0 DESC), "
          "page AS (SELECT * FROM items ORDER BY " + column + " " + order + " NULLS LAST, item COLLATE \"C\" LIMIT $3 OFFSET $4) "
          "SELECT coalesce(json_agg(CASE WHEN folder THEN json_build_object('name', item, 'id', NULL, 'updated_at', NULL, "
          "  'created_at', NULL, 'last_accessed_at', NULL, 'metadata', NULL) ELSE json_build_object('name', item, 'id', id, "
          "  'updated_at', updated_at, 'created_at', created_at, 'last_accessed_at', last_accessed_at, 'metadata', metadata) END "
          "  ORDER BY " + column + " " + order + " NULLS LAST, item COLLATE \"C\"), '[]')::text FROM page",
          {bucket, prefix, std::to_string(limit), std::to_string(offset), search}, e);
      if (!r) return from_db(e);
      rows = r->get(0, 0);
      return std::nullopt;
    });
    if (failed) return reply_failure(res, *failed);
    reply_raw_json(res, 200, rows);
  }

  void remove(const httplib::Request& req, httplib::Response& res, const std::string& bucket) {
    auto who = caller(a, req, res);
    if (!who) return;
    const json body = parse_body_json(req.body);
    if (!body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array() || body["prefixes"].size() > 1000)
      return reply_failure(res, {400, "InvalidRequest", "Silinecek dosyalar belirtilmedi."});
    std::string rows = "[]";
    std::vector<std::string> ids;
    auto failed = as_caller(a, *who, [&](db_connection& conn) -> std::optional<failure> {
      db_error e;
      auto r = conn.exec("WITH gone AS (DELETE FROM storage.objects WHERE bucket_id = $1 "
                         "  AND name IN (SELECT jsonb_array_elements_text($2::jsonb)) RETURNING *) "
                         "SELECT coalesce(json_agg(to_json(gone)), '[]')::text, coalesce(json_agg(id::text), '[]')::text FROM gone",
                         {bucket, body["prefixes"].dump()}, e);
      if (!r) return from_db(e);
      rows = r->get(0, 0);
      ids = json::parse(r->get(0, 1)).get<std::vector<std::string>>();
      return std::nullopt;
    });
    if (failed) return reply_failure(res, *failed);
    for (const auto& id : ids) files.remove(id);
    reply_raw_json(res, 200, rows);
  }

  // ---------------------------------------------------------------- buckets

  void buckets(const httplib::Request& req, httplib::Response& res, const std::string& sql, std::vector<sql_param> params,
               bool change, bool single) {
    auto who = caller(a, req, res);
    if (!who) return;
    if (change && who->role != "service_role")
      return reply_failure(res, {403, "Unauthorized", "Depolama alanlarını yalnızca yönetim anahtarı değiştirebilir."});
    std::string out;
    auto failed = as_caller(a, *who, [&](db_connection& conn) -> std::optional<failure> {
      db_error e;
      auto r = conn.exec(sql, params, e);
      if (!r) {
        if (e.sqlstate == "23503") return failure{409, "InvalidRequest", "Depolama alanı boş değil."};
        if (e.sqlstate == "23505") return failure{409, "Duplicate", "Bu adla bir depolama alanı zaten var."};
        return from_db(e);
      }
      if (single && (r->size() == 0 || r->is_null(0, 0))) return failure{404, "Bucket not found", "Depolama alanı bulunamadı."};
      out = r->size() && !r->is_null(0, 0) ? r->get(0, 0) : "[]";
      return std::nullopt;
    });
    if (failed) return reply_failure(res, *failed);
    reply_raw_json(res, 200, out);
  }
};

json body_of(const httplib::Request& req) { return req.body.empty() ? json::object() : parse_body_json(req.body); }

std::string bucket_fields_sql() { return "json_build_object('id', id, 'name', name, 'owner', owner, 'public', public, "
                                         "'file_size_limit', file_size_limit, 'allowed_mime_types', allowed_mime_types, "
                                         "'created_at', created_at, 'updated_at', updated_at)"; }

std::vector<sql_param> bucket_params(const json& body, const std::string& id) {
  auto text = [&](const char* key) -> sql_param {
    if (!body.is_object() || !body.contains(key) || body[key].is_null()) return std::nullopt;
    return body[key].is_string() ? body[key].get<std::string>() : body[key].dump();
  };
  return {id, text("public"), text("file_size_limit"), body.contains("allowed_mime_types") ? sql_param(body["allowed_mime_types"].dump()) : std::nullopt};
}

}  // namespace

void register_storage_routes(httplib::Server& server, app& a) {
  auto svc = std::make_shared<service>(service{a, object_files(a.cfg.storage_dir)});
  std::string problem;
  if (a.cfg.storage_dir.empty() || !svc->files.prepare(problem)) {
    log_line("storage", a.cfg.storage_dir.empty() ? "DORAVEK_STORAGE_DIR verilmedi: dosya depolama kapalı" : problem);
    server.Post(R"(/storage/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
      reply_failure(res, {503, "internal", "Dosya depolama bu sunucuda açık değil."});
    });
    return;
  }
  {
    std::string failure_text;
    auto lease = a.admin.acquire(failure_text);
    db_error e;
    std::optional<db_rows> r;
    if (lease && (r = (*lease)->exec("SELECT id::text FROM storage.objects", {}, e))) {
      std::set<std::string> known;
      for (int i = 0; i < r->size(); ++i) known.insert(r->get(i, 0));
      if (int n = svc->files.sweep(known); n > 0) log_line("storage", "yarım kalmış " + std::to_string(n) + " dosya temizlendi");
    }
  }

  // One POST route for every object call: a bucket may be named like a sub-path, so the upload's
  // streaming handler sorts them by the first segment itself.
  server.Post(R"(/storage/v1/object/(.+))", [svc](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    const std::string rest = req.matches[1];
    const auto slash = rest.find('/');
    const std::string first = rest.substr(0, slash);
    const std::string after = slash == std::string::npos ? "" : rest.substr(slash + 1);
    auto json_body = [&] {
      std::string text;
      reader([&](const char* d, std::size_t n) {
        if (text.size() + n > 1024 * 1024) return false;
        text.append(d, n);
        return true;
      });
      return text.empty() ? json::object() : parse_body_json(text);
    };
    if ((first == "list" || first == "sign") && !after.empty() && after.find('/') == std::string::npos) {
      const json body = json_body();
      if (first == "list") return svc->list(req, res, after, body);
      return svc->sign(req, res, after, body, std::nullopt);
    }
    if (first == "sign" && !after.empty()) {
      const auto s = after.find('/');
      return svc->sign(req, res, after.substr(0, s), json_body(), after.substr(s + 1));
    }
    if (after.empty()) return reply_failure(res, {400, "InvalidKey", "Dosya adı geçersiz."});
    svc->upload(req, res, reader, first, after, false);
  });
  server.Put(R"(/storage/v1/object/([^/]+)/(.+))", [svc](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    svc->upload(req, res, reader, req.matches[1], req.matches[2], true);
  });
  server.Get(R"(/storage/v1/object/sign/([^/]+)/(.+))", [svc](const httplib::Request& req, httplib::Response& res) {
    svc->signed_download(req, res, req.matches[1], req.matches[2]);
  });
  server.Get(R"(/storage/v1/object/(?:authenticated/)?([^/]+)/(.+))", [svc](const httplib::Request& req, httplib::Response& res) {
    svc->download(req, res, req.matches[1], req.matches[2]);
  });
  server.Delete(R"(/storage/v1/object/([^/]+))", [svc](const httplib::Request& req, httplib::Response& res) {
    svc->remove(req, res, req.matches[1]);
  });

  const std::string fields = bucket_fields_sql();
  server.Get(R"(/storage/v1/bucket)", [svc, fields](const httplib::Request& req, httplib::Response& res) {
    svc->buckets(req, res, "SELECT coalesce(json_agg(" + fields + " ORDER BY id), '[]')::text FROM storage.buckets", {}, false, false);
  });
  server.Get(R"(/storage/v1/bucket/([^/]+))", [svc, fields](const httplib::Request& req, httplib::Response& res) {
    svc->buckets(req, res, "SELECT " + fields + "::text FROM storage.buckets WHERE id = $1", {std::string(req.matches[1])}, false, true);
  });
  server.Post(R"(/storage/v1/bucket)", [svc](const httplib::Request& req, httplib::Response& res) {
    const json body = body_of(req);
    const std::string id = body.is_object() ? body.value("id", body.value("name", std::string())) : "";
    svc->buckets(req, res,
                 "INSERT INTO storage.buckets (id, name, public, file_size_limit, allowed_mime_types) "
                 "VALUES ($1, $1, coalesce($2::boolean, false), $3::bigint, "
                 "(SELECT array_agg(x) FROM jsonb_array_elements_text($4::jsonb) x)) RETURNING json_build_object('name', id)::text",
                 bucket_params(body, id), true, false);
  });
  server.Put(R"(/storage/v1/bucket/([^/]+))", [svc](const httplib::Request& req, httplib::Response& res) {
    svc->buckets(req, res,
                 "UPDATE storage.buckets SET public = coalesce($2::boolean, public), file_size_limit = $3::bigint, "
                 "allowed_mime_types = (SELECT array_agg(x) FROM jsonb_array_elements_text($4::jsonb) x), updated_at = now() "
                 "WHERE id = $1 RETURNING json_build_object('message', 'Successfully updated')::text",
                 bucket_params(body_of(req), req.matches[1]), true, true);
  });
  server.Delete(R"(/storage/v1/bucket/([^/]+))", [svc](const httplib::Request& req, httplib::Response& res) {
    svc->buckets(req, res, "DELETE FROM storage.buckets WHERE id = $1 RETURNING json_build_object('message', 'Successfully deleted')::text",
                 {std::string(req.matches[1])}, true, true);
  });
}

}  // namespace doravek::backend::storage
