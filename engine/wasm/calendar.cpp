/*
 * Exposes the calendar rules to JavaScript through Embind. Each function takes strings or numbers,
 * parses any JSON text argument with the boundary parse, calls the matching calendar routine and
 * returns plain text or JSON text from dump. Nothing is kept between calls: hearings, groups,
 * reminder rows and feed input are rebuilt from their JSON each time. The wrappers turn bad input
 * into empty results: a month outside 1 to 12 gives an empty grid, an unreadable date gives "" or
 * null, and a list that is not an array gives [].
 */
#include <emscripten/bind.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doravek/calendar/days.hpp"
#include "doravek/calendar/hearings.hpp"
#include "doravek/calendar/ics_feed.hpp"
#include "doravek/calendar/json.hpp"
#include "doravek/calendar/reminder_row.hpp"
#include "doravek/json_boundary.hpp"

namespace {

namespace cal = doravek::calendar;
using nlohmann::json;

std::string parse_hearing_label(const std::string& label) {
  const auto parsed = cal::parse_hearing_label(label);
  // The two parsed parts go back under the keys mahkeme and esasNo.
  return doravek::boundary::dump({{"mahkeme", parsed.mahkeme}, {"esasNo", parsed.esas_no}});
}

bool is_hearing(const std::string& kind, const std::string& source, const std::string& label) {
  return cal::is_hearing(kind, source, label);
}

std::string find_conflicts(const std::string& items, int window_minutes) {
  const auto hearings = cal::hearings_from_json(doravek::boundary::parse(items));
  // Hearings are read from the JSON list; window_minutes is passed through unchanged, and the
  // groups found come back as JSON.
  return doravek::boundary::dump(cal::groups_to_json(cal::find_conflicts(hearings, window_minutes)));
}

std::string excuse_instruction(const std::string& target, const std::string& group) {
  // Both arguments are JSON text: one hearing and one group; the instruction text is returned as
  // it comes.
  return cal::excuse_instruction(cal::hearing_from_json(doravek::boundary::parse(target)),
                                 cal::group_from_json(doravek::boundary::parse(group)));
}

// JSON number of days, or null when either date is not YYYY-MM-DD.
std::string days_until(const std::string& due, const std::string& today) {
  const auto days = cal::days_until(due, today);
  // std::to_string writes the count as a bare JSON number, e.g. 3 or -2.
  return days ? std::to_string(*days) : "null";
}

std::string relative_day(int days) { return cal::relative_day_text(days); }

std::string list_group(const std::string& due, const std::string& today) {
  const auto due_date = doravek::calendar_date::parse_iso(due);
  const auto today_date = doravek::calendar_date::parse_iso(today);
  // Both dates must parse before either is dereferenced; otherwise "" is returned.
  return due_date && today_date ? cal::list_group(*due_date, *today_date) : "";
}

std::string month_grid(int year, int month) {
  json days = json::array();
  // The range check comes before the cast to unsigned, so a month such as 0 or -1 never reaches
  // month_grid and yields []. Each day becomes {date, inMonth, recess}.
  if (month >= 1 && month <= 12)
    for (const auto& day : cal::month_grid(year, static_cast<unsigned>(month)))
      days.push_back({{"date", day.date.iso()}, {"inMonth", day.in_month}, {"recess", day.recess}});
  return doravek::boundary::dump(days);
}

std::string agenda_title(const std::string& kind, const std::string& rule_name, const std::string& label) {
  return cal::agenda_title(kind, rule_name, label);
}

std::string reminder_from_row(const std::string& row) {
  return doravek::boundary::dump(cal::reminder_from_row(doravek::boundary::parse(row)));
}

std::string reminders_from_rows(const std::string& rows) {
  const json list = doravek::boundary::parse(rows);
  json out = json::array();
  // A non-array argument, including malformed JSON, gives []; every element of an array is
  // converted with no type check here.
  if (list.is_array())
    for (const auto& row : list) out.push_back(cal::reminder_from_row(row));
  return doravek::boundary::dump(out);
}

std::string row_from_reminder(const std::string& reminder) {
  return doravek::boundary::dump(cal::row_from_reminder(doravek::boundary::parse(reminder)));
}

std::string legacy_rows(const std::string& legacy, const std::string& user_id, const std::string& ids) {
  std::vector<std::string> id_list;
  const json parsed_ids = doravek::boundary::parse(ids);
  // A non-array ids argument gives an empty id list, and non-string entries are skipped: ["a", 3,
  // "b"] gives a and b.
  if (parsed_ids.is_array())
    for (const auto& id : parsed_ids)
      if (id.is_string()) id_list.push_back(id.get<std::string>());
  return doravek::boundary::dump(cal::legacy_rows(doravek::boundary::parse(legacy), user_id, id_list));
}

std::string ics_feed(const std::string& reminders, double now_ms) {
  // NaN or infinite times become 0 before the cast, since converting a non-finite double to an
  // integer is undefined behaviour; finite values are truncated.
  const auto stamp = std::isfinite(now_ms) ? static_cast<std::int64_t>(now_ms) : 0;
  return cal::write_ics_feed(doravek::boundary::parse(reminders), stamp);
}

}  // namespace

// These strings are the names JavaScript calls.
EMSCRIPTEN_BINDINGS(doravek_calendar) {
  emscripten::function("calendarParseHearingLabel", &parse_hearing_label);
  emscripten::function("calendarIsHearing", &is_hearing);
  emscripten::function("calendarFindConflicts", &find_conflicts);
  emscripten::function("calendarExcuseInstruction", &excuse_instruction);
  emscripten::function("calendarDaysUntil", &days_until);
  emscripten::function("calendarRelativeDay", &relative_day);
  emscripten::function("calendarListGroup", &list_group);
  emscripten::function("calendarMonthGrid", &month_grid);
  emscripten::function("calendarAgendaTitle", &agenda_title);
  emscripten::function("calendarReminderFromRow", &reminder_from_row);
  emscripten::function("calendarRemindersFromRows", &reminders_from_rows);
  emscripten::function("calendarRowFromReminder", &row_from_reminder);
  emscripten::function("calendarLegacyRows", &legacy_rows);
  emscripten::function("calendarIcsFeed", &ics_feed);
}
