#include "doravek/calendar/reminder_row.hpp"

#include <gtest/gtest.h>

namespace doravek::calendar {
namespace {

using nlohmann::json;

TEST(ReminderRow, ReadsRowsDefensively) {
  const json row = json::parse(R"({"id": "r1", "kind": "durusma", "label": "L", "due_date": "2026-03-02",
    "due_time": "09:30:00", "remind_days_before": 5, "source": "baska", "case_file_id": "c1",
    "case_files": {"name": "Dava", "client_name": ""}, "created_at": "2026-12-15 14:00:00.25+03"})");
  const json got = reminder_from_row(row);
  EXPECT_EQ(got["kind"], "hatirlatici");
  EXPECT_EQ(got["source"], "app");
  EXPECT_EQ(got["dueTime"], "09:30");
  EXPECT_EQ(got["remindDaysBefore"], 3);
  EXPECT_EQ(got["caseFileName"], "Dava");
  EXPECT_EQ(got["createdAt"], 1797332400250LL);
  EXPECT_TRUE(reminder_from_row(json::parse(R"({"due_time": null})"))["dueTime"].is_null());
  EXPECT_EQ(reminder_from_row(json::parse(R"({"case_files": {"name": "Dava", "client_name": "Ayşe"}})"))["caseFileName"], "Ayşe");
}

TEST(ReminderRow, TimestampsInMilliseconds) {
  const struct {
    const char* text;
    long long ms;  // -1: not a timestamp
  } cases[] = {{"1970-01-01T00:00:00Z", 0}, {"2026-12-15T11:00:00.123456+00:00", 1797332400123LL},
               {"2026-12-15 14:00:00+03", 1797332400000LL}, {"2026-12-15", -1}, {"2026-12-15T25:00:00Z", -1},
               {"2026-12-15T11:00:00Zjunk", -1}};
  for (const auto& c : cases) {
    const auto got = timestamp_ms(c.text);
    EXPECT_EQ(got ? *got : -1, c.ms) << c.text;
  }
}

TEST(ReminderRow, LegacyEntriesBecomeDeadlineRows) {
  const json legacy = json::parse(R"([{"dueDate": "2026-01-05", "ruleName": "İtiraz", "mode": "is-gunu"},
    "bozuk", {"label": "tarihsiz"}, {"dueDate": "2026-02-01"}])");
  const json rows = legacy_rows(legacy, "u1", {"id-1", "id-2", "id-3"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["id"], "id-1");
  EXPECT_EQ(rows[0]["label"], "İtiraz");
  EXPECT_EQ(rows[0]["mode"], "is-gunu");
  EXPECT_EQ(rows[1]["id"], "id-2");
  EXPECT_EQ(rows[1]["label"], "Süre");
  EXPECT_EQ(rows[1]["mode"], "takvim");
  EXPECT_EQ(rows[1]["kind"], "sure");
  EXPECT_EQ(rows[1]["user_id"], "u1");
}

}  // namespace
}  // namespace doravek::calendar
