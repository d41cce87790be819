/*
 * Tests the pure date helpers: day differences between ISO date strings and the relative text
 * chosen for them, list grouping relative to a reference day, Monday-first month grids with their
 * judicial recess flags, and agenda titles. Every check works on explicit dates, so no result
 * depends on the real clock or time zone.
 */
#include "doravek/calendar/days.hpp"

#include <gtest/gtest.h>

namespace doravek::calendar {
namespace {

// Each row's days value is due minus today; the leap-year row counts 27 February, then 28, 29,
// then 1 March, giving 3.
TEST(Days, CountsCalendarDaysAcrossMonthAndYearEnds) {
  const struct {
    const char* due;
    const char* today;
    long long days;
    const char* text;
  } cases[] = {
      {"2026-12-15", "2026-12-15", 0, "bugün"},
      {"2027-01-01", "2026-12-31", 1, "yarın"},
      {"2026-02-28", "2026-03-01", -1, "dün"},
      {"2028-03-01", "2028-02-27", 3, "3 gün sonra"},   // leap year
      {"2026-03-29", "2026-03-28", 1, "yarın"},         // Europe's daylight-saving night changes nothing
      {"2026-10-01", "2026-10-31", -30, "30 gün önce"},
  };
  for (const auto& c : cases) {
    const auto got = days_until(c.due, c.today);
    ASSERT_TRUE(got.has_value()) << c.due;
    EXPECT_EQ(*got, c.days) << c.due;
    EXPECT_EQ(relative_day_text(*got), c.text) << c.due;
  }
  // Impossible dates and non-ISO formats yield an empty optional rather than a count.
  EXPECT_FALSE(days_until("2026-02-30", "2026-02-01").has_value());
  EXPECT_FALSE(days_until("15.12.2026", "2026-12-15").has_value());
}

TEST(Days, GroupsOpenEntries) {
  const calendar_date wednesday(2026, 12, 16);
  const struct {
    calendar_date due;
    const char* group;
  } cases[] = {
      {{2026, 12, 15}, "Geçti"},     {{2026, 12, 16}, "Bu hafta"}, {{2026, 12, 20}, "Bu hafta"},
      {{2026, 12, 21}, "Bu ay"},     {{2026, 12, 31}, "Bu ay"},     {{2027, 1, 1}, "Daha sonra"},
  };
  // With Wednesday 16 December as today, the week is taken to run through Sunday 20 December.
  for (const auto& c : cases) EXPECT_EQ(list_group(c.due, wednesday), c.group) << c.due.iso();
  // A week running into the next month is still this week.
  EXPECT_EQ(list_group({2027, 1, 3}, {2026, 12, 29}), "Bu hafta");
}

TEST(Days, MonthGridStartsOnMonday) {
  // March 2026 starts on a Sunday: six leading days of February, then whole weeks to Sunday 5 April.
  const auto grid = month_grid(2026, 3);
  // Six rows of seven days: 6 February days, 31 March days and 5 April days make 42.
  ASSERT_EQ(grid.size(), 42u);
  EXPECT_EQ(grid.front().date, calendar_date(2026, 2, 23));
  EXPECT_FALSE(grid.front().in_month);
  EXPECT_EQ(grid[6].date, calendar_date(2026, 3, 1));
  EXPECT_TRUE(grid[6].in_month);
  EXPECT_EQ(grid.back().date, calendar_date(2026, 4, 5));
  // An out-of-range month produces an empty grid instead of failing.
  EXPECT_EQ(month_grid(2026, 13).size(), 0u);
  EXPECT_EQ(month_grid(2027, 2).size(), 28u);  // February 2027 runs Monday to Sunday exactly
}

TEST(Days, JudicialRecessEdges) {
  const struct {
    calendar_date day;
    bool recess;
  } cases[] = {{{2026, 7, 19}, false}, {{2026, 7, 20}, true}, {{2026, 8, 31}, true}, {{2026, 9, 1}, false}};
  for (const auto& c : cases) EXPECT_EQ(in_judicial_recess(c.day), c.recess) << c.day.iso();
  const auto july = month_grid(2026, 7);
  int marked = 0;
  // Only July 20 to 31 are both in the month and in recess, so 12 days are counted.
  for (const auto& day : july) marked += day.recess && day.in_month;
  EXPECT_EQ(marked, 12);
}

// A "sure" entry is titled by its rule name unless that name is blank, and other kinds by their
// label; when both are empty the fixed fallback title is used.
TEST(Days, AgendaTitleOrder) {
  const struct {
    const char* kind;
    const char* rule;
    const char* label;
    const char* title;
  } cases[] = {{"sure", "İstinaf süresi", "Dosya X", "İstinaf süresi"}, {"sure", " ", "Dosya X", "Dosya X"},
               {"hatirlatici", "İstinaf süresi", "Müvekkili ara", "Müvekkili ara"},
               {"hatirlatici", "İstinaf süresi", "", "İstinaf süresi"}, {"hatirlatici", "", "", "Kayıt"}};
  for (const auto& c : cases) EXPECT_EQ(agenda_title(c.kind, c.rule, c.label), c.title);
}

}  // namespace
}  // namespace doravek::calendar
