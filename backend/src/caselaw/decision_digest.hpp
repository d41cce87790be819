#pragma once
// The answer to a question about decisions when no language model is set up: not advice, but a
// digest of the decisions' own words — each decision's passages most relevant to the question, with
// its citation, and the articles it relies on.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace doravek::backend::caselaw {

// The stream's events (text, citation, done) for `decisions` (court_decisions rows with content).
std::vector<nlohmann::json> source_digest_events(const std::string& question, const nlohmann::json& decisions);

// "Yargıtay · 4. Hukuk Dairesi · E. 2023/4984, K. 2024/1443 · 12.02.2024"
std::string decision_heading(const nlohmann::json& decision);

// The decision's passages for the question (at least one when the decision has text), each cut to
// `max_units` UTF-16 units at a word end.
std::vector<std::string> digest_passages(const nlohmann::json& decision, const std::string& question, std::size_t count,
                                         std::size_t max_units);

}  // namespace doravek::backend::caselaw
