#pragma once
// Retrieval for the assistant's functions: the statute articles and court decisions that a masked
// question is about, each with the passage that best matches it. Articles the question names come
// first; then articles and decisions ranked by the rarity-weighted question terms they hold
// (`statutes.search_vector`, `court_decisions.search_vector`). The result depends only on the
// question and the stored corpus, and its size is bounded however long the question is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db.hpp"

namespace doravek::backend::assistant {

struct statute_hit {
  std::string id;
  std::string law_code;
  std::string law_number;
  std::string law_name;
  std::string article_number;
  std::string title;
  std::string passage;  // the paragraph that best matches the question
  bool named = false;   // the question named this article outright
  double score = 0;
};

struct decision_hit {
  std::string id;
  std::string marker;  // K1, K2, …
  std::string court;
  std::string chamber;
  std::string case_number;      // "2025/5937"
  std::string decision_number;  // "2025/13880"
  std::string case_date;        // ISO date or empty
  std::string title;
  std::string source_url;
  std::string passage;
  double score = 0;
};

struct retrieval_limits {
  std::size_t statutes = 5;
  std::size_t decisions = 3;
  std::size_t near_misses = 3;  // articles just below the cut, offered as follow-ups
  std::size_t passage_chars = 700;
};

struct retrieval {
  std::vector<statute_hit> statutes;
  std::vector<decision_hit> decisions;
  std::vector<statute_hit> near_misses;
  std::string search_query;  // the terms searched, for the sources event
  bool statutes_named = false;
};

// Fails only when the database does; a question with nothing to search gives an empty result.
std::optional<retrieval> retrieve(db_connection& db, std::string_view masked_query, const retrieval_limits& limits, db_error& error);

// "TBK m. 315": the reference the interface draws as a statute chip.
std::string statute_label(const statute_hit& s);

// The sources event's lists.
nlohmann::json decisions_json(const std::vector<decision_hit>& decisions);
nlohmann::json statutes_json(const std::vector<statute_hit>& statutes);

}  // namespace doravek::backend::assistant
