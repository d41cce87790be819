/*
 * Tests hearing handling: splitting a hearing label into court and esas number, telling hearings
 * from other reminders, reading a clock time from free text, and grouping same-day hearings that
 * sit too close together. The excuse instruction test then builds the petition prompt from one
 * such group. Rows are built with the at helper, and each conflict row gives its expected groups
 * and shortest gaps in output order.
 */
#include "doravek/calendar/hearings.hpp"

#include <gtest/gtest.h>

namespace doravek::calendar {
namespace {

// The helper takes esas before mahkeme, but the hearing aggregate stores mahkeme first, so the
// arguments are swapped when it is built.
hearing at(std::string id, std::string gun, std::string saat, std::string esas = "", std::string mahkeme = "") {
  return {std::move(id), std::move(gun), std::move(saat), std::move(mahkeme), std::move(esas)};
}

// Parts are split on the middle dot, and a leading part that is only the word Duruşma, in any
// case, is dropped. A trailing part shaped like a four-digit year, a slash and a number becomes
// the esas number. Any middle parts are rejoined into the court name.
TEST(HearingLabel, SplitsCourtAndEsasNumber) {
  const struct {
    const char* label;
    const char* mahkeme;
    const char* esas;
  } cases[] = {
      {"Duruşma · Ankara 3. Asliye Hukuk Mahkemesi · 2024/512", "Ankara 3. Asliye Hukuk Mahkemesi", "2024/512"},
      {"DURUŞMA · İstanbul 5. İş Mahkemesi · 2023/77", "İstanbul 5. İş Mahkemesi", "2023/77"},
      {"Duruşma · İzmir Adliyesi · 2. Aile Mahkemesi · 2025/1", "İzmir Adliyesi · 2. Aile Mahkemesi", "2025/1"},
      {"Duruşma · Bursa 1. Sulh Hukuk Mahkemesi", "Bursa 1. Sulh Hukuk Mahkemesi", ""},
      {"Kayseri 4. Asliye Ticaret Mahkemesi · 2022/9", "Kayseri 4. Asliye Ticaret Mahkemesi", "2022/9"},
      {"Duruşma hazırlığı", "Duruşma hazırlığı", ""},  // only a part that is the word alone is dropped
      {"Duruşma · 24/512", "24/512", ""},                // not a year: stays with the court
      {"", "", ""},
      {" ·  · ", "", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_hearing_label(c.label);
    EXPECT_EQ(parsed.mahkeme, c.mahkeme) << c.label;
    EXPECT_EQ(parsed.esas_no, c.esas) << c.label;
  }
}

// Only reminders of kind hatirlatici qualify. Those from the uyap source qualify whatever their
// label says; others need the word duruşma, matched without regard to case, somewhere in the
// label.
TEST(HearingLabel, TellsHearingsFromOtherReminders) {
  const struct {
    const char* kind;
    const char* source;
    const char* label;
    bool hearing;
  } cases[] = {
      {"hatirlatici", "uyap", "Ankara 3. Asliye Hukuk", true},
      {"hatirlatici", "app", "DURUŞMA · Ankara", true},
      {"hatirlatici", "sohbet", "Yarınki duruşma için hazırlık", true},
      {"sure", "uyap", "Duruşma · Ankara", false},
      {"hatirlatici", "app", "Müvekkili ara", false},
      {"hatirlatici", "app", "DURUSMA", false},  // without ş it is not the word
  };
  for (const auto& c : cases) EXPECT_EQ(is_hearing(c.kind, c.source, c.label), c.hearing) << c.label;
}

// The value is hours times 60 plus minutes, so 9:05 gives 545. Invalid hours, one-digit minutes
// and missing halves give no result.
TEST(HearingTime, ReadsTheFirstRealTime) {
  const struct {
    const char* saat;
    int minutes;  // -1: none
  } cases[] = {{"09:30", 570}, {"9:05", 545}, {"saat 14:00'te", 840}, {"23:59", 1439}, {"", -1},
               {"öğleden sonra", -1}, {"25:00", -1}, {"9:5", -1}, {"10:", -1}, {":30", -1}};
  for (const auto& c : cases) {
    const auto got = first_time_minutes(c.saat);
    EXPECT_EQ(got ? *got : -1, c.minutes) << c.saat;
  }
}

// group_ids and gaps are parallel: gaps[g] is the expected shortest gap in minutes inside group g.
struct conflict_case {
  const char* name;
  std::vector<hearing> items;
  std::vector<std::vector<std::string>> group_ids;
  std::vector<int> gaps;
};

// Hearings are sorted by time within a day and chained while each gap is below the window. In the
// chain row, 09:00, 10:30 and 12:00 form one group with a shortest gap of 90. The 10:00 and 12:00
// row shows that a gap of exactly 120 minutes does not link two hearings.
TEST(Conflicts, ChainsHearingsCloserThanTheWindow) {
  const std::string day = "2026-03-02";
  const conflict_case cases[] = {
      {"13:00 stays alone", {at("a", day, "09:30"), at("b", day, "10:15"), at("c", day, "13:00")}, {{"a", "b"}}, {45}},
      {"chain of short gaps", {at("a", day, "12:00"), at("b", day, "09:00"), at("c", day, "10:30")}, {{"b", "c", "a"}}, {90}},
      {"exactly the window apart", {at("a", day, "10:00"), at("b", day, "12:00")}, {}, {}},
      {"same minute same esas is one hearing", {at("a", day, "10:00", "2024/1"), at("b", day, "10:00", "2024/1")}, {}, {}},
      {"same minute other esas", {at("a", day, "10:00", "2024/1"), at("b", day, "10:00", "2024/2")}, {{"a", "b"}}, {0}},
      {"same minute without esas still clashes", {at("a", day, "10:00"), at("b", day, "10:00")}, {{"a", "b"}}, {0}},
      {"no time is ignored", {at("a", day, ""), at("b", day, "10:00"), at("c", day, "9:05")}, {{"c", "b"}}, {55}},
      {"other days never mix", {at("a", "2026-03-03", "10:00"), at("b", day, "10:30"), at("c", "2026-03-03", "10:30"), at("d", day, "15:00")},
       {{"a", "c"}}, {30}},
      {"two groups on one day", {at("a", day, "09:00"), at("b", day, "09:10"), at("c", day, "14:00"), at("d", day, "15:00")},
       {{"a", "b"}, {"c", "d"}}, {10, 60}},
  };
  for (const auto& c : cases) {
    const auto groups = find_conflicts(c.items);
    ASSERT_EQ(groups.size(), c.group_ids.size()) << c.name;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      std::vector<std::string> ids;
      for (const auto& h : groups[g].durusmalar) ids.push_back(h.id);
      EXPECT_EQ(ids, c.group_ids[g]) << c.name;
      EXPECT_EQ(groups[g].en_kisa_ara_dk, c.gaps[g]) << c.name;
    }
  }
}

// Groups come out sorted by day even though the later day appears first in the input.
TEST(Conflicts, GroupsComeInDayOrder) {
  const auto groups = find_conflicts({at("a", "2026-05-02", "10:00"), at("b", "2026-05-02", "10:30"),
                                      at("c", "2026-04-30", "10:00"), at("d", "2026-04-30", "10:45")});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].gun, "2026-04-30");
  EXPECT_EQ(groups[1].gun, "2026-05-02");
}

// The day is rewritten as DD.MM.YYYY and 9:30 padded to 09:30. Each other hearing is listed with
// its time; an empty esas leaves the court followed directly by the esas wording, and a missing
// court is replaced by a generic file phrase.
TEST(ExcuseInstruction, NamesTheOtherHearingsOfTheDay) {
  const conflict_group group{"2026-03-02",
                             {at("a", "2026-03-02", "9:30", "2024/512", "Ankara 3. Asliye Hukuk Mahkemesi"),
                              at("b", "2026-03-02", "10:15", "", "Ankara 5. İş Mahkemesi"), at("c", "2026-03-02", "11:00")},
                             45};
  EXPECT_EQ(excuse_instruction(group.durusmalar[0], group),
            "Ankara 3. Asliye Hukuk Mahkemesi 2024/512 esas sayılı dosya için 02.03.2026 günü saat 09:30 duruşmasına "
            "mazeret dilekçesi hazırla. Mazeret: aynı gün saat 10:15 Ankara 5. İş Mahkemesi esas sayılı dosya, saat 11:00 "
            "ilgili dosya duruşmam var. Duruşmanın ertelenmesini ya da e-Duruşma ile katılmama izin verilmesini talep et; "
            "hangisini istediğimi ve mazereti belgeleyecek bilgiyi sor.");
}

}  // namespace
}  // namespace doravek::calendar
