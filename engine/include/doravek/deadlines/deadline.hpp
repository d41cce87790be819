#pragma once
// The calendar arithmetic that turns a rule and a start day into a last day: the term, month-end
// clamping, moving off weekends and full holidays, the judicial recess of 20 July – 31 August, half
// days and the years the holiday data covers. Every step that changes or questions the day leaves a
// Turkish sentence in the result's notes, because a lawyer must be able to check the reasoning.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/deadlines/rules.hpp"
#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/legaldata/holidays.hpp"

namespace doravek::deadlines {

using legaldata::holiday_calendar;

struct period_end {
  calendar_date day;
  bool ay_sonu = false;  // the start day does not exist in the final month: its last day was used
};

// The raw end of a term; the start day itself is not counted.
period_end add_period(const calendar_date& start, term_unit unit, int amount);

// 20 July to 31 August, whatever the year.
bool in_judicial_recess(const calendar_date& day);

// How a day reads in the notes: "Pazar (hafta sonu)", "resmî tatil: Zafer Bayramı", ...
std::string label(const calendar_date& day, const holiday_calendar& holidays);
std::string_view weekday_name(const calendar_date& day);

struct deadline_options {
  bool adli_tatile_tabi = false;  // the user confirmed the file is subject to the recess
  bool is_gunu_mode = false;      // the retired working-day mode: only a note now
};

struct deadline_result {
  calendar_date start_date{1970, 1, 1};
  calendar_date end_date{1970, 1, 1};  // the final last day
  bool adli_tatile_tabi = false;
  std::int64_t total_calendar_days = 0;
  calendar_date ham_son_gun{1970, 1, 1};  // the raw last day, before any moving
  bool otelendi = false;                  // moved off a weekend or full holiday
  bool adli_tatil_uzatmasi = false;       // extended past the recess
  bool yarim_gun = false;                 // the final day is a half-day holiday
  std::vector<std::string> notlar;
};

// Nothing for a rule without a computable term or an invalid start day.
std::optional<deadline_result> deadline_for(const deadline_rule& rule, const calendar_date& start,
                                            const deadline_options& options,
                                            const holiday_calendar& holidays);

// {startDate, endDate, mode: "takvim", skipAdliTatil, adliTatileTabi, totalCalendarDays,
//  hamSonGun, otelendi, adliTatilUzatmasi, yarimGun, notlar, [rolledNote]}; dates as YYYY-MM-DD.
nlohmann::json to_json(const deadline_result& result);

struct computed_deadline {
  const deadline_rule* rule;
  std::optional<calendar_date> due_date;
  std::optional<std::int64_t> days_left;  // from `today`; negative when passed
  std::vector<std::string> notlar;
};

// A start text that is not "year-month-day" in digits, or names no real day, gives every rule no
// due date.
std::vector<computed_deadline> compute_deadlines(const std::vector<const deadline_rule*>& rules,
                                                 std::string_view start_iso,
                                                 const calendar_date& today,
                                                 const holiday_calendar& holidays);
nlohmann::json to_json(const computed_deadline& item);

struct recess_answer {
  calendar_date gun;
  deadline_result sonuc;
  bool adli_tatil_sorusu;  // the recess flag changes the last day: ask the user
};
std::optional<recess_answer> deadline_with_recess_question(std::string_view rule_id,
                                                           std::string_view start_iso,
                                                           bool subject,
                                                           const holiday_calendar& holidays);

// {soru, dayanak, sure} for a rule with a recess extension; nothing for `yok`.
std::optional<nlohmann::json> recess_question(const deadline_rule& rule);

// "tebliğden itibaren 2 hafta (HMK m.127)"; empty for an unknown id.
std::string term_text(std::string_view rule_id);

}  // namespace doravek::deadlines
