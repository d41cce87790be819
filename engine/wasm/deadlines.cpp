// Deadline arithmetic as the interface sees it. The holiday calendar lives here, module-wide,
// because every deadline computed after the reference data arrives must use the same holidays;
// the interface replaces it as a whole with `setDeadlineHolidays`. Rules, results and lists cross
// as JSON text.
#include <emscripten/bind.h>

#include <string>
#include <vector>

#include "doravek/deadlines/deadline.hpp"
#include "doravek/deadlines/scan.hpp"
#include "doravek/legaldata/snapshot.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

using nlohmann::json;
namespace dl = doravek::deadlines;
namespace ld = doravek::legaldata;

// The WebAssembly build runs without exceptions (a throw aborts the module), so JSON is parsed in
// its non-throwing form and every value is type-checked before it is read.
ld::holiday_calendar& holidays() {
  static ld::holiday_calendar calendar = ld::holiday_calendar::builtin();
  return calendar;
}

bool set_holidays(const std::string& rows) {
  const json parsed = parse(rows);
  if (!parsed.is_array() && !parsed.is_object()) return false;
  holidays() = ld::holiday_calendar(ld::holidays_from_rows(parsed));
  return true;
}

int covered_year() { return holidays().covered_year(); }

std::string rules() {
  json list = json::array();
  for (const auto& rule : dl::rule_table()) list.push_back(dl::to_json(rule));
  return dump(list);
}

bool flag(const json& options, const char* key) {
  const auto found = options.find(key);
  return found != options.end() && found->is_boolean() && found->get<bool>();
}

std::string deadline_for(const std::string& rule_json, const std::string& start_iso,
                         const std::string& options_json) {
  const auto rule = dl::rule_from_json(parse(rule_json));
  const auto start = doravek::calendar_date::parse_iso(start_iso);
  if (!rule || !start) return "null";
  dl::deadline_options options;
  const json o = parse(options_json);
  if (o.is_object()) {
    options.adli_tatile_tabi = flag(o, "adliTatileTabi") || flag(o, "skipAdliTatil");
    const auto mode = o.find("mode");
    options.is_gunu_mode = mode != o.end() && mode->is_string() && mode->get<std::string>() == "is-gunu";
  }
  const auto result = dl::deadline_for(*rule, *start, options, holidays());
  return result ? dump(dl::to_json(*result)) : "null";
}

std::string compute_deadlines(const std::string& rules_json, const std::string& start_iso,
                              const std::string& today_iso) {
  const auto today = doravek::calendar_date::parse_iso(today_iso);
  const json input = parse(rules_json);
  if (!today || !input.is_array()) return "[]";
  std::vector<dl::deadline_rule> parsed;
  for (const json& r : input)
    if (auto rule = dl::rule_from_json(r)) parsed.push_back(std::move(*rule));
  std::vector<const dl::deadline_rule*> pointers;
  for (const auto& rule : parsed) pointers.push_back(&rule);
  json out = json::array();
  for (const auto& item : dl::compute_deadlines(pointers, start_iso, *today, holidays()))
    out.push_back(dl::to_json(item));
  return dump(out);
}

std::string with_recess_question(const std::string& rule_id, const std::string& start_iso, bool subject) {
  const auto answer = dl::deadline_with_recess_question(rule_id, start_iso, subject, holidays());
  if (!answer) return "null";
  return dump({{"gun", answer->gun.iso()},
               {"sonuc", dl::to_json(answer->sonuc)},
               {"adliTatilSorusu", answer->adli_tatil_sorusu}});
}

std::string recess_question(const std::string& rule_json) {
  const auto rule = dl::rule_from_json(parse(rule_json));
  const auto question = rule ? dl::recess_question(*rule) : std::nullopt;
  return question ? dump(*question) : "null";
}

std::string term_text(const std::string& rule_id) { return dl::term_text(rule_id); }

std::string day_label(const std::string& iso) {
  const auto day = doravek::calendar_date::parse_iso(iso);
  return day ? dl::label(*day, holidays()) : std::string();
}

std::string text_hash(const std::string& text) { return dl::text_hash(text); }
bool worth_scanning(const std::string& text) { return dl::worth_scanning(text); }

std::string suggest(const std::string& answer, const std::string& question) {
  json list = json::array();
  for (const auto* rule : dl::suggest_rules_for_answer(answer, question)) list.push_back(dl::to_json(*rule));
  return dump(list);
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_deadlines) {
  emscripten::function("setDeadlineHolidays", &set_holidays);
  emscripten::function("deadlineHolidayCoveredYear", &covered_year);
  emscripten::function("deadlineRules", &rules);
  emscripten::function("deadlineFor", &deadline_for);
  emscripten::function("computeDeadlines", &compute_deadlines);
  emscripten::function("deadlineWithRecessQuestion", &with_recess_question);
  emscripten::function("recessQuestion", &recess_question);
  emscripten::function("termText", &term_text);
  emscripten::function("deadlineDayLabel", &day_label);
  emscripten::function("deadlineTextHash", &text_hash);
  emscripten::function("worthScanning", &worth_scanning);
  emscripten::function("suggestRulesForAnswer", &suggest);
}
