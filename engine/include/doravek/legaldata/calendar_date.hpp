#pragma once
// A day on the wall calendar, with no time and no zone: the unit every statutory term, holiday and
// rate period is written in. Field form (year, month, day) and serial form (days since 1970-01-01)
// convert explicitly; arithmetic happens on the serial form, so month lengths and leap years are
// never hand-counted. A field date can be invalid (31 February): `ok()` tells, and each caller
// decides what to do with it instead of this type clamping silently.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doravek {

// A signed number of whole days between two calendar dates.
struct day_count {
  constexpr explicit day_count(std::int64_t days) : value(days) {}
  std::int64_t value;
  friend constexpr auto operator<=>(day_count, day_count) = default;
};

enum class weekday : unsigned char {
  sunday = 0, monday, tuesday, wednesday, thursday, friday, saturday
};

constexpr bool is_leap_year(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned days_in_month(int year, unsigned month) {
  constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

class calendar_date {
 public:
  constexpr calendar_date(int year, unsigned month, unsigned day)
      : m_year(year), m_month(month), m_day(day) {}

  // The date `days` after 1970-01-01 (negative: before). Howard Hinnant's civil_from_days.
  static constexpr calendar_date from_days(day_count serial) {
    const std::int64_t z = serial.value + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return calendar_date(static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day);
  }

  // "YYYY-MM-DD" exactly, naming a day that exists; anything else gives nothing.
  static std::optional<calendar_date> parse_iso(std::string_view text);

  constexpr int year() const { return m_year; }
  constexpr unsigned month() const { return m_month; }
  constexpr unsigned day() const { return m_day; }

  constexpr bool ok() const {
    return m_month >= 1 && m_month <= 12 && m_day >= 1 && m_day <= days_in_month(m_year, m_month);
  }

  // Days since 1970-01-01; only meaningful when ok(). Howard Hinnant's days_from_civil.
  constexpr day_count to_days() const {
    const std::int64_t y = static_cast<std::int64_t>(m_year) - (m_month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = m_month > 2 ? m_month - 3 : m_month + 9;
    const std::int64_t doy = (153 * mp + 2) / 5 + m_day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return day_count(era * 146097 + doe - 719468);
  }

  constexpr calendar_date plus(day_count days) const {
    return from_days(day_count(to_days().value + days.value));
  }

  constexpr weekday day_of_week() const {
    const std::int64_t serial = to_days().value;  // 1970-01-01 was a Thursday
    return static_cast<weekday>(((serial + 4) % 7 + 7) % 7);
  }
  constexpr bool is_weekend() const {
    const weekday w = day_of_week();
    return w == weekday::saturday || w == weekday::sunday;
  }

  std::string iso() const;  // YYYY-MM-DD
  std::string dmy() const;  // DD.MM.YYYY, the form users read

  friend constexpr auto operator<=>(const calendar_date&, const calendar_date&) = default;

 private:
  int m_year;
  unsigned m_month;
  unsigned m_day;
};

// Whole days from `from` to `to` (negative when `to` is earlier).
constexpr day_count days_between(const calendar_date& from, const calendar_date& to) {
  return day_count(to.to_days().value - from.to_days().value);
}

}  // namespace doravek
