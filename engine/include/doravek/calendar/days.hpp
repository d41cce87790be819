#pragma once
// Calendar-day arithmetic of the calendar page. "Today" is always a parameter: the interface passes
// Istanbul's date, so a daylight-saving change on the user's machine never shifts a due date.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/legaldata/calendar_date.hpp"

namespace doravek::calendar {

// Whole calendar days from `today` to `due` (negative when past); nothing when either is no date.
std::optional<long long> days_until(std::string_view due, std::string_view today);

// "bugün", "yarın", "dün", "{n} gün sonra", "{n} gün önce".
std::string relative_day_text(long long days);

// The open-entry list heading of a due date: "Geçti", "Bu hafta" (up to this Sunday),
// "Bu ay" (rest of this month), "Daha sonra".
std::string list_group(const calendar_date& due, const calendar_date& today);

// The judicial recess: 20 July to 31 August, both included.
bool in_judicial_recess(const calendar_date& day);

struct grid_day {
  calendar_date date;
  bool in_month;
  bool recess;
};

// Whole weeks, Monday first, covering the month; the days around it come from the next months.
std::vector<grid_day> month_grid(int year, unsigned month);

// The title of an office agenda item: for deadlines the rule name before the label, otherwise the
// label before the rule name; "Kayıt" when both are empty.
std::string agenda_title(std::string_view kind, std::string_view rule_name, std::string_view label);

}  // namespace doravek::calendar
