#include "doravek/legaldata/calendar_date.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace doravek {
namespace {

// A bare number must never pass for a date or a day count.
static_assert(!std::is_convertible_v<int, day_count>);
static_assert(!std::is_convertible_v<std::int64_t, day_count>);
static_assert(std::is_trivially_copyable_v<calendar_date>);
static_assert(calendar_date(1970, 1, 1).to_days() == day_count(0));
static_assert(calendar_date::from_days(day_count(0)) == calendar_date(1970, 1, 1));
static_assert(calendar_date(1970, 1, 1).day_of_week() == weekday::thursday);

TEST(CalendarDate, SerialFormRoundTripsAcrossCenturiesAndLeapDays) {
  // Every day from 1899 to 2101 goes to its serial number and back unchanged, one day apart.
  const calendar_date first(1899, 12, 25);
  std::int64_t serial = first.to_days().value;
  for (int year = 1900; year <= 2100; ++year)
    for (unsigned month = 1; month <= 12; ++month)
      for (unsigned day = 1; day <= days_in_month(year, month); ++day) {
        const calendar_date date(year, month, day);
        if (year == 1900 && month == 1 && day == 1) serial = date.to_days().value - 1;
        ASSERT_EQ(date.to_days().value, ++serial) << date.iso();
        ASSERT_EQ(calendar_date::from_days(date.to_days()), date);
      }
}

TEST(CalendarDate, ValidityLeapYearsAndWeekdays) {
  struct date_case {
    calendar_date date;
    bool ok;
  } const cases[] = {
      {calendar_date(2028, 2, 29), true},  {calendar_date(2027, 2, 29), false},
      {calendar_date(2000, 2, 29), true},  {calendar_date(1900, 2, 29), false},
      {calendar_date(2026, 4, 31), false}, {calendar_date(2026, 13, 1), false},
      {calendar_date(2026, 1, 0), false},  {calendar_date(2026, 12, 31), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.date.ok(), c.ok) << c.date.iso();

  EXPECT_EQ(calendar_date(2026, 7, 11).day_of_week(), weekday::saturday);
  EXPECT_EQ(calendar_date(2027, 2, 28).day_of_week(), weekday::sunday);
  EXPECT_EQ(calendar_date(2026, 9, 7).day_of_week(), weekday::monday);
  EXPECT_EQ(calendar_date(1969, 12, 28).day_of_week(), weekday::sunday);
  EXPECT_TRUE(calendar_date(2026, 7, 25).is_weekend());
  EXPECT_FALSE(calendar_date(2026, 7, 27).is_weekend());
}

TEST(CalendarDate, ArithmeticCrossesMonthAndYearEnds) {
  EXPECT_EQ(calendar_date(2026, 12, 25).plus(day_count(14)), calendar_date(2027, 1, 8));
  EXPECT_EQ(calendar_date(2028, 2, 27).plus(day_count(3)), calendar_date(2028, 3, 1));
  EXPECT_EQ(calendar_date(2027, 2, 27).plus(day_count(3)), calendar_date(2027, 3, 2));
  EXPECT_EQ(calendar_date(2026, 3, 1).plus(day_count(-1)), calendar_date(2026, 2, 28));
  EXPECT_EQ(days_between(calendar_date(2026, 1, 1), calendar_date(2027, 1, 1)), day_count(365));
  EXPECT_EQ(days_between(calendar_date(2028, 1, 1), calendar_date(2027, 1, 1)), day_count(-365));
}

TEST(CalendarDate, IsoParsingIsStrictAndPrintingPads) {
  EXPECT_EQ(calendar_date::parse_iso("2026-03-03"), calendar_date(2026, 3, 3));
  for (const char* bad : {"2026-02-30", "2026-3-3", "2026-03-03T00:00", "20260303", "", "2026-0a-03",
                          "2026-00-10", "2026/03/03"})
    EXPECT_FALSE(calendar_date::parse_iso(bad)) << bad;
  EXPECT_EQ(calendar_date(2027, 3, 1).iso(), "2027-03-01");
  EXPECT_EQ(calendar_date(2027, 3, 1).dmy(), "01.03.2027");
}

}  // namespace
}  // namespace doravek
