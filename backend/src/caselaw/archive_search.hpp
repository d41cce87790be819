#pragma once
// The ranked search of the decision archive, as one piece other server functions reuse (the
// assistant's retrieval calls it too). The question's years, court and chamber names fill the
// filters the caller left empty; the ranking itself is the SQL procedure `karar_ara`.
#include <nlohmann/json.hpp>
#include <string>

#include "db.hpp"

namespace doravek::backend::caselaw {

using json = nlohmann::json;

struct archive_query {
  std::string query;     // masked text; placeholders are ignored
  std::string doc_text;  // a document to search from (a query is derived from it when `query` is empty)
  json filters = json::object();  // court, category, outcome, dateFrom, dateTo, chamber, kararTipi
  int limit = 50;
};

struct archive_answer {
  json results = json::array();      // decisions without their full text, best first
  json inferred = json::object();    // filters read from the question
  json applied = json::object();     // filters searched with
  std::string derived_query;         // the query made from the document, when there was one
  std::string notice;                // what the archive could not honour, in Turkish
};

// Reads the filters and the question, then runs `karar_ara` on `conn` (inside the caller's
// transaction, so row-level security applies). Nothing when the database refused.
std::optional<archive_answer> search_archive(db_connection& conn, const archive_query& q, int this_year, db_error& error);

// The current year in Istanbul, for the year rules.
int istanbul_year();

}  // namespace doravek::backend::caselaw
