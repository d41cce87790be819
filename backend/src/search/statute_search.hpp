#pragma once
// Ranked statute search for every part of the gateway that needs articles: `morun-search` with
// type "mevzuat", and the assistant's retrieval. The engine plans the query (explicit references,
// folded word prefixes, long texts reduced to key terms, placeholders dropped);
// `public.search_statutes` ranks in the database. Runs on the given connection as whoever it is
// at the moment (inside a caller's transaction: the caller's role).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db.hpp"

namespace doravek::backend::search {

struct statute_search_request {
  std::string query;
  std::vector<std::string> law_codes;  // empty: every law
  int limit = 20;                      // 1–50
};

// Articles best first: referenced ones, then by rank. Each: id, law_code, law_number, law_name,
// article_number, title, text, source_url, status, metin_tarihi, article_order, score, matched
// ("reference" or "text"). Nothing (with `error`) when the database failed.
std::optional<nlohmann::json> search_statutes(db_connection& db, const statute_search_request& request, db_error& error);

}  // namespace doravek::backend::search
