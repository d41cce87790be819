#include "corpus_file.hpp"

#include <sodium.h>

#include <fstream>
#include <sstream>

namespace doravek::import {

std::optional<corpus_file> read_corpus_file(const std::string& path, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "dosya açılamadı: " + path;
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  corpus_file file{content.str(), {}};
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(file.bytes.data()), file.bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  file.sha256 = hex;
  return file;
}

bool already_imported(backend::db_connection& db, const std::string& name, const std::string& checksum) {
  backend::db_error error;
  const auto rows = db.exec("SELECT 1 FROM _backend.corpus_imports WHERE name = $1 AND sha256 = $2", {name, checksum}, error);
  return rows && rows->size() > 0;
}

bool record_import(backend::db_connection& db, const std::string& name, const std::string& checksum,
                   const nlohmann::json& counts, backend::db_error& error) {
  return db
      .exec("INSERT INTO _backend.corpus_imports (name, sha256, counts) VALUES ($1, $2, $3::jsonb) "
            "ON CONFLICT (name) DO UPDATE SET sha256 = excluded.sha256, counts = excluded.counts, imported_at = now()",
            {name, checksum, counts.dump()}, error)
      .has_value();
}

}  // namespace doravek::import
