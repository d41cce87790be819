#pragma once
// Public holidays as the deadline arithmetic and the calculators see them. Half days (the eves of
// the bayrams and of 29 October) are holidays from 13.00 only: they never make a day a non-working
// day, so they are kept apart from the full days.
#include <map>
#include <string>

#include "doravek/legaldata/calendar_date.hpp"

namespace doravek::legaldata {

struct holiday {
  std::string name;
  bool half = false;
  friend bool operator==(const holiday&, const holiday&) = default;
};

using holiday_map = std::map<calendar_date, holiday>;

// Replaced as a whole when new holiday rows arrive; never edited in place.
class holiday_calendar {
 public:
  holiday_calendar() = default;
  explicit holiday_calendar(holiday_map days);

  // The 2026 and 2027 holidays the program ships with.
  static const holiday_calendar& builtin();

  const holiday* find(const calendar_date& day) const;
  bool is_full_holiday(const calendar_date& day) const;
  bool is_half_holiday(const calendar_date& day) const;
  // Neither a Saturday, a Sunday nor a full-day holiday.
  bool is_working_day(const calendar_date& day) const;
  // The last year present in the data; 0 when there is none.
  int covered_year() const { return m_covered_year; }
  const holiday_map& days() const { return m_days; }

 private:
  holiday_map m_days;
  int m_covered_year = 0;
};

const holiday_map& builtin_holidays();

}  // namespace doravek::legaldata
