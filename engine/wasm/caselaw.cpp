// Case-law rules as seen from the interface: texts and JSON text in, JSON text out.
#include <emscripten/bind.h>

#include "doravek/caselaw/decision_fields.hpp"
#include "doravek/caselaw/outcome.hpp"
#include "doravek/caselaw/search_rules.hpp"
#include "doravek/caselaw/source_link.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

namespace cl = doravek::caselaw;
using json = nlohmann::json;

std::string years(const std::string& text, int this_year) {
  const auto y = cl::years_in_query(text, this_year);
  // Gives JSON null when no year range is found; this_year is passed through to the rule.
  return y ? dump({{"from", y->from}, {"to", y->to}}) : "null";
}

std::string map_courts(const std::string& courts) {
  std::vector<std::string> list;
  // Only string entries are kept; malformed JSON parses to null, which iterates as empty, so it
  // gives an empty list.
  for (const auto& c : parse(courts))
    if (c.is_string()) list.push_back(c);
  return dump(cl::map_court_filters(list));
}

std::string merge_live(const std::string& archive, const std::string& live, const std::string& kind, const std::string& order) {
  return dump(cl::merge_live(parse(archive), parse(live), kind, parse(order)));
}

std::string context_label(const std::string& decision) { return cl::decision_context_label(parse(decision)); }

std::string outcome(const std::string& key_or_text) {
  // The key may come back empty when the text is not recognised; the label is then looked up from
  // the original text, while the tone is taken from the empty key.
  const std::string key = cl::classify_outcome(key_or_text);
  return dump({{"key", key}, {"label", cl::outcome_label(key.empty() ? key_or_text : key)},
               {"tone", std::string(cl::tone_name(cl::outcome_tone_of(key)))}});
}

std::string source_link(const std::string& url, const std::string& court) {
  const auto link = cl::decide_source_link(url, court);
  // The decided link's url and its replaced flag go back as one object.
  return dump({{"url", link.url}, {"replaced", link.replaced}});
}

// The result is copied into a std::string so the returned text owns its characters.
std::string court_name(const std::string& key) { return std::string(cl::court_name(key)); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_caselaw) {
  emscripten::function("caselawYears", &years);
  emscripten::function("caselawMapCourts", &map_courts);
  // Bound directly with no wrapper, so its own parameter and return types cross the boundary.
  emscripten::function("caselawFirstStepEndMs", &cl::first_step_end_ms);
  emscripten::function("caselawMergeLive", &merge_live);
  emscripten::function("caselawContextLabel", &context_label);
  emscripten::function("caselawOutcome", &outcome);
  emscripten::function("caselawSourceLink", &source_link);
  emscripten::function("caselawCourtName", &court_name);
}
