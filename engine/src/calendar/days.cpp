/*
 * Small date helpers for an agenda view. They turn ISO date strings into a day difference and a
 * Turkish relative-day label, sort due dates into buckets relative to today, and build a
 * Monday-first month grid that flags a recess period. They also pick a title for an agenda entry.
 * The functions are independent and share only the Monday-offset helper.
 */
#include "doravek/calendar/days.hpp"

#include "doravek/text/turkish.hpp"

namespace doravek::calendar {
namespace {

// Days after Monday: Monday 0 … Sunday 6.
int days_from_monday(const calendar_date& day) { return (static_cast<int>(day.day_of_week()) + 6) % 7; }

}  // namespace

// Returns nullopt if either string fails to parse; the result is positive when the due date is
// after today.
std::optional<long long> days_until(std::string_view due, std::string_view today) {
  const auto due_date = calendar_date::parse_iso(due);
  const auto today_date = calendar_date::parse_iso(today);
  if (!due_date || !today_date) return std::nullopt;
  return days_between(*today_date, *due_date).value;
}

std::string relative_day_text(long long days) {
  if (days == 0) return "bugün";
  if (days == 1) return "yarın";
  if (days == -1) return "dün";
  if (days > 0) return std::to_string(days) + " gün sonra";
  return std::to_string(-days) + " gün önce";
}

std::string list_group(const calendar_date& due, const calendar_date& today) {
  if (due < today) return "Geçti";
  // End of the current Monday-to-Sunday week: on a Wednesday (offset 2) this adds 4 days.
  const calendar_date sunday = today.plus(day_count(6 - days_from_monday(today)));
  if (due <= sunday) return "Bu hafta";
  // "Bu ay" only covers dates after this Sunday in the same month. A date past Sunday that falls
  // in next month becomes "Daha sonra".
  if (due.year() == today.year() && due.month() == today.month()) return "Bu ay";
  return "Daha sonra";
}

bool in_judicial_recess(const calendar_date& day) {
  // 20 July through 31 August, inclusive.
  return (day.month() == 7 && day.day() >= 20) || day.month() == 8;
}

std::vector<grid_day> month_grid(int year, unsigned month) {
  std::vector<grid_day> days;
  const calendar_date first(year, month, 1);
  if (!first.ok()) return days;
  const calendar_date last(year, month, days_in_month(year, month));
  // The grid is padded back to a Monday and forward to a Sunday, so its length is always a
  // multiple of seven.
  const calendar_date start = first.plus(day_count(-days_from_monday(first)));
  const calendar_date end = last.plus(day_count(6 - days_from_monday(last)));
  for (calendar_date day = start; day <= end; day = day.plus(day_count(1)))
    days.push_back({day, day.month() == month, in_judicial_recess(day)});
  return days;
}

std::string agenda_title(std::string_view kind, std::string_view rule_name, std::string_view label) {
  const auto rule = text::trim(rule_name);
  const auto own = text::trim(label);
  // For kind "sure" the rule name takes priority over the entry's own label; otherwise the label
  // does. "Kayıt" is used when both are blank.
  const auto first = kind == "sure" ? rule : own;
  const auto second = kind == "sure" ? own : rule;
  if (!first.empty()) return std::string(first);
  if (!second.empty()) return std::string(second);
  return "Kayıt";
}

}  // namespace doravek::calendar
