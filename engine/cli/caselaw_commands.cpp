#include "command_table.hpp"
#include "doravek/caselaw/case_numbers.hpp"
#include "doravek/caselaw/decision_fields.hpp"
#include "doravek/caselaw/name_reduction.hpp"
#include "doravek/caselaw/outcome.hpp"
#include "doravek/caselaw/search_rules.hpp"
#include "doravek/caselaw/source_link.hpp"

namespace doravek::cli {
namespace {

namespace cl = caselaw;

std::string str(const json& a, const char* key) { return a.contains(key) && a[key].is_string() ? a[key].get<std::string>() : std::string(); }

json fields_json(const cl::decision_fields& f) {
  return {{"court", f.court},       {"chamber", f.chamber},   {"case_number", f.case_number},
          {"case_date", f.case_date ? json(*f.case_date) : json()},
          {"title", f.title},       {"category", f.category}, {"outcome", f.outcome},
          {"outcome_classified", f.outcome_classified},       {"cited_laws", f.cited_laws}};
}

const command_registrar fields{"caselaw.fields", [](const json& a) -> result<json> {
  return fields_json(cl::read_decision_fields({str(a, "court"), str(a, "chamber"), str(a, "esas"), str(a, "karar"), str(a, "date"), str(a, "text")}));
}};

const command_registrar outcome{"caselaw.outcome", [](const json& a) -> result<json> {
  const std::string phrase = a.contains("judgment") ? cl::disposition_phrase(str(a, "judgment")) : str(a, "text");
  const std::string key = cl::classify_outcome(phrase);
  return json{{"phrase", phrase}, {"key", key}, {"label", cl::outcome_label(key.empty() ? phrase : key)},
              {"tone", std::string(cl::tone_name(cl::outcome_tone_of(key)))}};
}};

const command_registrar numbers{"caselaw.caseNumbers", [](const json& a) -> result<json> {
  json out = json::array();
  for (const auto& r : cl::scan_case_numbers(str(a, "text")))
    out.push_back({{"esas", r.esas}, {"karar", r.karar}, {"start", r.start}, {"end", r.end}});
  return out;
}};

const command_registrar reduce{"caselaw.reduceNames", [](const json& a) -> result<json> {
  const auto r = cl::reduce_private_names(str(a, "text"));
  return json{{"text", r.text}, {"names", r.names}};
}};

const command_registrar years{"caselaw.years", [](const json& a) -> result<json> {
  const auto y = cl::years_in_query(str(a, "text"), a.value("thisYear", 2026));
  if (!y) return json();
  return json{{"from", y->from}, {"to", y->to}};
}};

const command_registrar link{"caselaw.sourceLink", [](const json& a) -> result<json> {
  const auto l = cl::decide_source_link(str(a, "url"), str(a, "court"));
  return json{{"url", l.url}, {"replaced", l.replaced}};
}};

const command_registrar merge{"caselaw.mergeLive", [](const json& a) -> result<json> {
  return cl::merge_live(a.value("archive", json::array()), a.value("live", json::array()), str(a, "kind"), a.value("order", json::array()));
}};

const command_registrar passages{"caselaw.passages", [](const json& a) -> result<json> {
  json out = json::array();
  for (const auto& p : cl::rank_passages(str(a, "text"), str(a, "question"), a.value("limit", 3)))
    out.push_back({{"index", p.index}, {"text", p.text}, {"score", p.score}});
  return out;
}};

const command_registrar inferred{"caselaw.inferredFilters", [](const json& a) -> result<json> {
  return cl::inferred_filters(str(a, "text"), a.value("thisYear", 2026));
}};

}  // namespace
}  // namespace doravek::cli
