#pragma once
// Rules of a case-law search that both the interface and the server apply: the years a question
// names, the court filter mapping, the first progress step's time bounds, merging live results into
// the archive list, the labels of selection changes, filters read from a question, a query derived
// from a document, and a decision's passages ranked against a question.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::caselaw {

using json = nlohmann::json;

struct year_range {
  int from;
  int to;
};

// Four-digit years 1950…`this_year` that are not part of a number, a date or a law number
// ("sayılı", "s.k.") and not written right after "E." or "K.".
std::optional<year_range> years_in_query(std::string_view text, int this_year);

// Court filters as searched: duplicates removed, order kept.
std::vector<std::string> map_court_filters(const std::vector<std::string>& courts);

struct step_bounds {
  int min_ms;
  int max_ms;
};
// The first step ends with the thinking stream or at `max_ms`, never before `min_ms`.
step_bounds first_step_bounds(int chips);
// When the first step may end: `stream_end_ms` is when the stream ended (negative: not yet).
int first_step_end_ms(int chips, int stream_end_ms);

// The archive list with live results merged in (see the .cpp for the order).
json merge_live(const json& archive, const json& live, std::string_view live_kind, const json& live_order);

// "Yargıtay · 4. Hukuk Dairesi · E. 2019/1234, K. 2021/567 · 12.02.2024 · <title>"
std::string decision_context_label(const json& decision);

// Filters read from a question: years, court and chamber names.
json inferred_filters(std::string_view text, int this_year);

// A search query made from a document's text: the case numbers it names and its most frequent
// content words.
std::string derived_query(std::string_view document_text, std::size_t max_words = 12);

struct passage {
  std::size_t index;  // paragraph number in the decision
  std::string text;
  double score;
};
// The decision's paragraphs that share the most words with the question, best first; placeholders
// in the question are ignored.
std::vector<passage> rank_passages(std::string_view decision_text, std::string_view question, std::size_t limit);

// Folded words of a text worth searching for (stop words and placeholders dropped).
std::vector<std::string> content_words(std::string_view text);

}  // namespace doravek::caselaw
