/*
 * Tests the iCalendar feed writer: text escaping, folding of long lines, and a whole feed built
 * from reminder JSON. Two helpers split the output into CRLF-terminated physical lines and undo
 * folding, so each check can look at the octet limit and at the logical content separately.
 */
#include "doravek/calendar/ics_feed.hpp"

#include <gtest/gtest.h>

#include "doravek/text/utf.hpp"

namespace doravek::calendar {
namespace {

// Every line must end in CRLF; if text follows the last CRLF, start stops short of the feed size
// and the expectation fails.
std::vector<std::string> physical_lines(const std::string& feed) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = feed.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(feed.substr(start, end - start));
  EXPECT_EQ(start, feed.size()) << "feed must end with CRLF";
  return lines;
}

// Removes each CRLF followed by a space, the continuation marker used when folding, so the logical
// lines join again.
std::string unfold(const std::string& feed) {
  std::string out;
  for (std::size_t i = 0; i < feed.size(); ++i) {
    if (feed.compare(i, 3, "\r\n ") == 0) {
      i += 2;
      continue;
    }
    out += feed[i];
  }
  return out;
}

// Commas, semicolons and backslashes gain a backslash, both CRLF and LF become a literal \n, and
// control characters are dropped.
TEST(IcsFeed, EscapesTextValues) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"a,b;c\\d", "a\\,b\\;c\\\\d"}, {"satır\r\nikinci\nüçüncü", "satır\\nikinci\\nüçüncü"},
               {"zil\x07sesi", "zilsesi"}};
  for (const auto& c : cases) EXPECT_EQ(ics_escape(c.in), c.out);
}

TEST(IcsFeed, FoldsTurkishTextAt75OctetsWithoutCuttingALetter) {
  std::string label;
  // 40 repetitions of six two-octet letters give a 480-octet value, far past one 75-octet line.
  for (int i = 0; i < 40; ++i) label += "ğüşİöç";  // two octets each
  const std::string folded = ics_text_line("SUMMARY", label);
  for (const auto& line : physical_lines(folded)) {
    EXPECT_LE(line.size(), 75u);
    EXPECT_EQ(text::sanitize_utf8(line), line) << "a fold cut a character";
  }
  EXPECT_EQ(unfold(folded), "SUMMARY:" + label + "\r\n");
}

TEST(IcsFeed, WritesTimedAllDayAndAlarmedEvents) {
  const nlohmann::json reminders = nlohmann::json::parse(R"([
    {"id": "r1", "kind": "hatirlatici", "label": "Duruşma · Ankara 3. Asliye Hukuk Mahkemesi · 2024/512",
     "dueDate": "2026-03-02", "dueTime": "09:30", "remindDaysBefore": 1, "caseFileName": "Yılmaz, Ayşe"},
    {"id": "r2", "kind": "sure", "label": "Dosya", "ruleName": "İstinaf süresi", "dueDate": "2026-12-31",
     "remindDaysBefore": 0, "note": "Tebliğ: 17.12.2026"},
    {"id": "r3", "kind": "sure", "label": "tarihsiz", "dueDate": "yok"}
  ])");
  // The stamp is in milliseconds; the 09:30 start is written as 06:30Z, a three-hour offset, and
  // the end falls one hour later.
  const std::string feed = write_ics_feed(reminders, 1765800000123);  // 2025-12-15 12:00:00 UTC
  const auto lines = physical_lines(feed);
  for (const auto& line : lines) EXPECT_LE(line.size(), 75u) << line;
  const std::string text = unfold(feed);
  EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
  EXPECT_NE(text.find("UID:r1@doravek\r\nDTSTAMP:20251215T120000Z\r\nDTSTART:20260302T063000Z\r\n"
                      "DTEND:20260302T073000Z\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("DESCRIPTION:Dosya: Yılmaz\\, Ayşe\r\n"), std::string::npos);
  EXPECT_NE(text.find("TRIGGER:-P1D\r\n"), std::string::npos);
  // An all-day entry ends on the following date, so 31 December runs into 1 January of the next
  // year.
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:20261231\r\nDTEND;VALUE=DATE:20270101\r\nSUMMARY:İstinaf süresi\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("TRIGGER:PT0S\r\n"), std::string::npos);
  // The reminder whose dueDate is not a real date is left out of the feed, so only two events are
  // written.
  EXPECT_EQ(text.find("tarihsiz"), std::string::npos);
  std::size_t events = 0;
  for (std::size_t at = text.find("BEGIN:VEVENT"); at != std::string::npos; at = text.find("BEGIN:VEVENT", at + 1))
    ++events;
  EXPECT_EQ(events, 2u);
  EXPECT_TRUE(text.ends_with("END:VCALENDAR\r\n"));
}

}  // namespace
}  // namespace doravek::calendar
