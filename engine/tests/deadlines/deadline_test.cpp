/*
 * Tests the legal deadline calculator: adding day, week and month terms to a start date, labelling
 * days against a holiday calendar, moving a last day off weekends and public holidays, extending
 * terms that end in the judicial recess, and the Turkish notes that explain each step. Most cases
 * use the built-in calendar and one uses a hand-built holiday_map. The check helper compares every
 * field of a result, so a change to any rule shows up as a failed row.
 */
#include "doravek/deadlines/deadline.hpp"

#include <gtest/gtest.h>

namespace doravek::deadlines {
namespace {

using legaldata::holiday;
using legaldata::holiday_map;

calendar_date d(int y, unsigned m, unsigned day) { return calendar_date(y, m, day); }
const holiday_calendar& shipped() { return holiday_calendar::builtin(); }

// These note fragments are shared by many rows. Notes are compared as exact strings, so any
// wording change in the calculator must be mirrored here.
const std::string hmk_condition =
    "HMK m.103’te sayılan işlerden (ihtiyati tedbir ve haciz, nafaka, soybağı, velayet, işçi davaları, "
    "iflas ve konkordato, çekişmesiz yargı, ivedi işler gibi) değilse";
const std::string no_extension_note =
    "Son gün adli tatile (20 Temmuz - 31 Ağustos) rastlıyor; adli tatil bu süreyi uzatmaz (uzatma "
    "yalnız HMK m.104, CMK m.331/4 ve İYUK m.8/3 sürelerinde öngörülür).";
const std::string missing_2028 =
    "2028 yılı için resmî tatil verisi yok; son günün dinî bayrama rastlayıp rastlamadığını ayrıca "
    "kontrol edin.";

// Expected note for a last day that is a half-day holiday. name is the holiday's name, or the
// generic label the calculator uses for an unnamed half day.
std::string half_day_note(const std::string& name) {
  return "Son gün " + name +
         ": tatil saat 13.00’te başlar (2429 sayılı Kanun). Yarım gün, süreyi ertesi iş gününe taşımaz "
         "kabulüyle hesaplandı; işlemi o gün saat 13.00’ten önce yapın.";
}

TEST(AddPeriod, TermsAcrossMonthAndYearEnds) {
  // Each row adds amount units to start, with the start day itself not counted. ay_sonu is set
  // when the start's day of month does not exist in the end month and the term ends on that
  // month's last day instead. For example, 31 December 2027 plus 60 days runs through January's 31
  // days and leap-year February's 29.
  struct period_case {
    calendar_date start;
    term_unit unit;
    int amount;
    calendar_date end;
    bool ay_sonu;
  } const cases[] = {
      {d(2026, 3, 3), term_unit::hafta, 2, d(2026, 3, 17), false},  // the start day is not counted
      {d(2026, 12, 20), term_unit::gun, 30, d(2027, 1, 19), false},
      {d(2027, 12, 31), term_unit::gun, 60, d(2028, 2, 29), false},
      {d(2026, 1, 31), term_unit::ay, 1, d(2026, 2, 28), true},
      {d(2028, 1, 31), term_unit::ay, 1, d(2028, 2, 29), true},
      {d(2028, 2, 29), term_unit::ay, 12, d(2029, 2, 28), true},
      {d(2026, 11, 30), term_unit::ay, 3, d(2027, 2, 28), true},
      {d(2026, 11, 15), term_unit::ay, 3, d(2027, 2, 15), false},
      {d(2026, 3, 31), term_unit::ay, 1, d(2026, 4, 30), true},
      {d(2026, 8, 31), term_unit::ay, 6, d(2027, 2, 28), true},
      {d(2026, 10, 31), term_unit::ay, 2, d(2026, 12, 31), false},
      {d(2025, 6, 15), term_unit::ay, 24, d(2027, 6, 15), false},
  };
  for (const auto& c : cases) {
    const period_end end = add_period(c.start, c.unit, c.amount);
    EXPECT_EQ(end.day, c.end) << c.start.iso() << " + " << c.amount;
    EXPECT_EQ(end.ay_sonu, c.ay_sonu) << c.start.iso() << " + " << c.amount;
  }
}

TEST(Label, WeekdaysWeekendsAndHolidays) {
  // A weekday holiday shows only its name, and a weekend holiday shows both the day and the name.
  // A half-day eve is labelled as a normal working day.
  struct label_case {
    calendar_date day;
    const char* text;
  } const cases[] = {
      {d(2026, 3, 17), "Salı"},
      {d(2026, 7, 25), "Cumartesi (hafta sonu)"},
      {d(2027, 2, 28), "Pazar (hafta sonu)"},
      {d(2026, 8, 30), "Pazar, resmî tatil: Zafer Bayramı"},
      {d(2026, 10, 29), "resmî tatil: Cumhuriyet Bayramı"},
      {d(2026, 10, 28), "Çarşamba"},  // a half day is a working day
  };
  for (const auto& c : cases) EXPECT_EQ(label(c.day, shipped()), c.text) << c.day.iso();
}

// One expected result. raw is the plain calendar last day and end is the day after any move or
// extension. otelendi, extended and half are the moved, recess-extended and half-day flags, and
// notes holds the exact notes in order.
struct deadline_case {
  const char* what;
  const char* rule;
  calendar_date start;
  bool recess_flag;
  calendar_date raw;
  calendar_date end;
  bool otelendi, extended, half;
  std::vector<std::string> notes;
};

// Runs the rule with the row's recess flag and the second option off, then checks every field.
// total_calendar_days must equal the days from start to end, so 30 November 2026 to 1 March 2027
// gives 1 + 31 + 31 + 28 = 91.
void check(const deadline_case& c, const holiday_calendar& holidays) {
  SCOPED_TRACE(c.what);
  const deadline_rule* rule = find_rule(c.rule);
  ASSERT_NE(rule, nullptr);
  const auto r = deadline_for(*rule, c.start, {c.recess_flag, false}, holidays);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ham_son_gun, c.raw);
  EXPECT_EQ(r->end_date, c.end);
  EXPECT_EQ(r->otelendi, c.otelendi);
  EXPECT_EQ(r->adli_tatil_uzatmasi, c.extended);
  EXPECT_EQ(r->yarim_gun, c.half);
  EXPECT_EQ(r->adli_tatile_tabi, c.recess_flag);
  EXPECT_EQ(r->total_calendar_days, days_between(c.start, c.end).value);
  EXPECT_EQ(r->notlar, c.notes);
}

TEST(DeadlineFor, MonthEndWeekendAndHalfDayWithTheirNotes) {
  // Notes follow the order of the steps, so the month-end note comes before the move note. A half
  // day never moves the deadline; it only sets half and adds its note. A half-day eve on a
  // Saturday is moved like any weekend. The individual-application rule is not moved and only
  // warns. A last day in a year without holiday data is left in place and gets the missing-data
  // note.
  const deadline_case cases[] = {
      {"3 months from 30 November end on the last day of February, a Sunday", "hmk-yenileme",
       d(2026, 11, 30), false, d(2027, 2, 28), d(2027, 3, 1), true, false, false,
       {"Başlangıç gününe karşılık gelen gün son ayda bulunmadığından süre ayın son günü (28.02.2027) "
        "biter (HMK m.92/2 ve benzeri hükümler).",
        "Takvime göre son gün 28.02.2027, Pazar (hafta sonu). HMK m.93 uyarınca süre izleyen ilk iş "
        "günü olan 01.03.2027 günü biter."}},
      {"a plain working day needs no note", "hmk-cevap", d(2026, 3, 3), false, d(2026, 3, 17),
       d(2026, 3, 17), false, false, false, {}},
      {"individual application ending on a Sunday stays there", "aym-bireysel-basvuru",
       d(2026, 1, 30), false, d(2026, 3, 1), d(2026, 3, 1), false, false, false,
       {"Son gün 01.03.2026, Pazar (hafta sonu). Bu süre için tatil ötelemesi uygulanmadı; işlemi "
        "önceki iş gününe kadar yapın."}},
      {"the eve of 29 October is a half day: not moved", "hmk-cevap", d(2026, 10, 14), false,
       d(2026, 10, 28), d(2026, 10, 28), false, false, true,
       {half_day_note("Cumhuriyet Bayramı arefesi")}},
      {"New Year's Day then a weekend, across the year end", "hmk-istinaf", d(2026, 12, 18), false,
       d(2027, 1, 1), d(2027, 1, 4), true, false, false,
       {"Takvime göre son gün 01.01.2027, resmî tatil: Yılbaşı. HMK m.93 uyarınca süre izleyen ilk "
        "iş günü olan 04.01.2027 günü biter."}},
      {"a bayram run: Kurban Bayramı Wednesday to Saturday, then Sunday", "iik-odeme-emri-itiraz",
       d(2026, 5, 20), false, d(2026, 5, 27), d(2026, 6, 1), true, false, false,
       {"Takvime göre son gün 27.05.2026, resmî tatil: Kurban Bayramı 1. gün. İİK m.19 uyarınca süre "
        "izleyen ilk iş günü olan 01.06.2026 günü biter."}},
      {"the bayram eve before the run stays, as a half day", "iik-odeme-emri-itiraz", d(2026, 5, 19),
       false, d(2026, 5, 26), d(2026, 5, 26), false, false, true,
       {half_day_note("Kurban Bayramı arefesi")}},
      {"a half-day eve on a Saturday moves like any weekend, over the whole 2027 Kurban Bayramı",
       "iik-odeme-emri-itiraz", d(2027, 5, 8), false, d(2027, 5, 15), d(2027, 5, 20), true, false,
       false,
       {"Takvime göre son gün 15.05.2027, Cumartesi (hafta sonu). İİK m.19 uyarınca süre izleyen ilk "
        "iş günü olan 20.05.2027 günü biter."}},
      {"a holiday on a Saturday, with the tax code's own citation", "vergi-uzlasma", d(2026, 2, 19),
       false, d(2026, 3, 21), d(2026, 3, 23), true, false, false,
       {"Takvime göre son gün 21.03.2026, Cumartesi, resmî tatil: Ramazan Bayramı 2. gün. VUK m.18 "
        "uyarınca süre izleyen ilk iş günü olan 23.03.2026 günü biter."}},
      {"a 2028 last day has no holiday data", "iik-haciz-isteme", d(2027, 6, 15), false,
       d(2028, 6, 15), d(2028, 6, 15), false, false, false, {missing_2028}},
      {"60 days into a leap-year February", "iyuk-iptal-davasi", d(2027, 12, 31), false,
       d(2028, 2, 29), d(2028, 2, 29), false, false, false, {missing_2028}},
  };
  for (const auto& c : cases) check(c, shipped());
}

TEST(DeadlineFor, JudicialRecess) {
  // Without the flag, the result keeps the moved day and a note names the extended date as
  // conditional; with the flag, the end is the extended date. The extension counts from 31 August:
  // a week for civil and administrative terms, three days for the criminal one. An extended day
  // that lands on a Sunday moves to the next working day, even beyond the holiday data. A last day
  // that reaches the recess only by being moved gets an extra caution note. Enforcement terms are
  // not extended, and 19 July is still before the recess.
  const deadline_case cases[] = {
      {"raw Saturday 25 July moved to Monday 27 July; by default that stays, the note names 7 "
       "September",
       "hmk-cevap", d(2026, 7, 11), false, d(2026, 7, 25), d(2026, 7, 27), true, false, false,
       {"Takvime göre son gün 25.07.2026, Cumartesi (hafta sonu). HMK m.93 uyarınca süre izleyen ilk "
        "iş günü olan 27.07.2026 günü biter.",
        "Son gün adli tatile rastlıyor. Dosya " + hmk_condition +
            ", süre HMK m.104 uyarınca 07.09.2026 tarihine uzar. Adli tatile tabi olduğundan emin "
            "değilseniz bu sonuçtaki tarihi esas alın."}},
      {"the same with the recess flag: 7 September, no warning since the raw day is in the recess",
       "hmk-cevap", d(2026, 7, 11), true, d(2026, 7, 25), d(2026, 9, 7), true, true, false,
       {"Takvime göre son gün 25.07.2026, Cumartesi (hafta sonu). HMK m.93 uyarınca süre izleyen ilk "
        "iş günü olan 27.07.2026 günü biter.",
        "Son gün (27.07.2026) adli tatile rastladığı için HMK m.104 uyarınca tatilin bittiği 31 "
        "Ağustos’tan itibaren bir hafta uzatıldı: 07.09.2026."}},
      {"moved from Sunday 19 July into the recess: extended, with the warning", "hmk-cevap",
       d(2026, 7, 5), true, d(2026, 7, 19), d(2026, 9, 7), true, true, false,
       {"Takvime göre son gün 19.07.2026, Pazar (hafta sonu). HMK m.93 uyarınca süre izleyen ilk iş "
        "günü olan 20.07.2026 günü biter.",
        "Son gün (20.07.2026) adli tatile rastladığı için HMK m.104 uyarınca tatilin bittiği 31 "
        "Ağustos’tan itibaren bir hafta uzatıldı: 07.09.2026.",
        "Dikkat: takvime göre son gün (19.07.2026) adli tatilden önceydi; tatil ötelemesiyle adli "
        "tatile girdiği için uzatma uygulandı. Temkinli davranmak için 20.07.2026 tarihini esas alın."}},
      {"a criminal term gets three days", "cmk-itiraz", d(2026, 7, 28), true, d(2026, 8, 11),
       d(2026, 9, 3), false, true, false,
       {"Son gün (11.08.2026) adli tatile rastladığı için CMK m.331/4 uyarınca tatilin bittiği 31 "
        "Ağustos’tan itibaren üç gün uzatıldı: 03.09.2026."}},
      {"an administrative term gets seven days, with its own condition", "iyuk-yd-itiraz",
       d(2026, 8, 3), false, d(2026, 8, 10), d(2026, 8, 10), false, false, false,
       {"Son gün adli tatile rastlıyor. Dosya görülen mahkeme adli tatilde çalışmaya ara veriyorsa "
        "(İYUK m.61: il merkezi dışında tek idare veya vergi mahkemesi olan yerler ara vermez), süre "
        "İYUK m.8/3 uyarınca 07.09.2026 tarihine uzar. Adli tatile tabi olduğundan emin değilseniz "
        "bu sonuçtaki tarihi esas alın."}},
      {"the recess end falls on a Sunday (7 September 2025): moved to Monday", "hmk-cevap",
       d(2025, 7, 21), true, d(2025, 8, 4), d(2025, 9, 8), false, true, false,
       {"Son gün (04.08.2025) adli tatile rastladığı için HMK m.104 uyarınca tatilin bittiği 31 "
        "Ağustos’tan itibaren bir hafta uzatıldı: 08.09.2025 (07.09.2025, Pazar (hafta sonu) "
        "olduğundan izleyen ilk iş günü)."}},
      {"the same without the flag names the moved day", "hmk-cevap", d(2025, 7, 21), false,
       d(2025, 8, 4), d(2025, 8, 4), false, false, false,
       {"Son gün adli tatile rastlıyor. Dosya " + hmk_condition +
            ", süre HMK m.104 uyarınca 08.09.2025 tarihine uzar (07.09.2025, Pazar (hafta sonu) "
            "olduğundan izleyen ilk iş günü). Adli tatile tabi olduğundan emin değilseniz bu "
            "sonuçtaki tarihi esas alın."}},
      {"enforcement terms are not extended", "iik-odeme-emri-itiraz", d(2026, 7, 28), true,
       d(2026, 8, 4), d(2026, 8, 4), false, false, false, {no_extension_note}},
      {"Zafer Bayramı on a Sunday moves the day to 31 August, still in the recess",
       "iik-odeme-emri-itiraz", d(2026, 8, 23), true, d(2026, 8, 30), d(2026, 8, 31), true, false,
       false,
       {"Takvime göre son gün 30.08.2026, Pazar, resmî tatil: Zafer Bayramı. İİK m.19 uyarınca süre "
        "izleyen ilk iş günü olan 31.08.2026 günü biter.",
        no_extension_note}},
      {"19 July is not yet in the recess", "cmk-itiraz", d(2027, 7, 5), true, d(2027, 7, 19),
       d(2027, 7, 19), false, false, false, {}},
      {"a 2028 recess end on a Sunday, outside the holiday data", "cmk-itiraz", d(2028, 8, 1), true,
       d(2028, 8, 15), d(2028, 9, 4), false, true, false,
       {"Son gün (15.08.2028) adli tatile rastladığı için CMK m.331/4 uyarınca tatilin bittiği 31 "
        "Ağustos’tan itibaren üç gün uzatıldı: 04.09.2028 (03.09.2028, Pazar (hafta sonu) olduğundan "
        "izleyen ilk iş günü).",
        missing_2028}},
  };
  for (const auto& c : cases) check(c, shipped());
}

TEST(DeadlineFor, HolidayDataDecidesNotesAndNoResultCases) {
  // Holidays as the backend may deliver them: 2028 covered, an unnamed half day.
  const holiday_calendar with_2028(holiday_map{{d(2028, 6, 15), holiday{"", true}},
                                               {d(2028, 10, 29), holiday{"Cumhuriyet Bayramı", false}}});
  const deadline_case covered[] = {
      {"an unnamed half day", "iik-haciz-isteme", d(2027, 6, 15), false, d(2028, 6, 15),
       d(2028, 6, 15), false, false, true, {half_day_note("yarım gün tatil")}},
  };
  for (const auto& c : covered) check(c, with_2028);
  // Without any holiday data there is no year to compare with: no note.
  const auto bare = deadline_for(*find_rule("iik-haciz-isteme"), d(2029, 6, 15), {}, holiday_calendar());
  ASSERT_TRUE(bare);
  for (const auto& note : bare->notlar) EXPECT_EQ(note.find("tatil verisi yok"), std::string::npos) << note;

  // Turning on the second option only adds a note. The end date stays the calendar-day result.
  const auto with_mode = deadline_for(*find_rule("hmk-cevap"), d(2026, 3, 3), {false, true}, shipped());
  ASSERT_TRUE(with_mode);
  EXPECT_EQ(with_mode->notlar,
            std::vector<std::string>{"İş günü modu kaldırıldı: kanuni süreler takvim günüyle işler ve "
                                     "tatiller süreye dâhildir (HMK m.93, İYUK m.8/2, VUK m.18). "
                                     "Sonuç takvim günüyle hesaplandı."});
  EXPECT_EQ(with_mode->end_date, d(2026, 3, 17));

  // deadline_for returns an empty result for hmk-islah and for an impossible date such as 30
  // February.
  EXPECT_FALSE(deadline_for(*find_rule("hmk-islah"), d(2026, 3, 3), {}, shipped()));
  EXPECT_FALSE(deadline_for(*find_rule("hmk-cevap"), d(2026, 2, 30), {}, shipped()));
}

TEST(DeadlineJson, FieldsAndTheJoinedNote) {
  // to_json gives camelCase keys, ISO dates and mode takvim. rolledNote is the notes joined by
  // single spaces and is omitted when there are no notes.
  const auto r = deadline_for(*find_rule("hmk-yenileme"), d(2026, 11, 30), {}, shipped());
  ASSERT_TRUE(r);
  const nlohmann::json j = to_json(*r);
  EXPECT_EQ(j["startDate"], "2026-11-30");
  EXPECT_EQ(j["endDate"], "2027-03-01");
  EXPECT_EQ(j["hamSonGun"], "2027-02-28");
  EXPECT_EQ(j["mode"], "takvim");
  EXPECT_EQ(j["skipAdliTatil"], false);
  EXPECT_EQ(j["totalCalendarDays"], 91);
  EXPECT_EQ(j["rolledNote"], r->notlar[0] + " " + r->notlar[1]);
  const auto plain = deadline_for(*find_rule("hmk-cevap"), d(2026, 3, 3), {true, false}, shipped());
  EXPECT_FALSE(to_json(*plain).contains("rolledNote"));
  EXPECT_EQ(to_json(*plain)["adliTatileTabi"], true);
}

TEST(ComputeDeadlines, DueDatesAndDaysLeftOrNothing) {
  const std::vector<const deadline_rule*> rules = {find_rule("hmk-cevap"), find_rule("hmk-islah"),
                                                   find_rule("hmk-yenileme")};
  // The start date arrives as text. A rule without a result stays in the list with empty due_date
  // and days_left. days_left counts from today to the due date: 1 March 2027 from 15 December 2026
  // is 16 + 31 + 28 + 1 = 76, and a due date one day past gives -1.
  const auto items = compute_deadlines(rules, "2026-11-30", d(2026, 12, 15), shipped());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].due_date, d(2026, 12, 14));
  EXPECT_EQ(items[0].days_left, -1);
  EXPECT_FALSE(items[1].due_date || items[1].days_left);
  EXPECT_EQ(items[2].due_date, d(2027, 3, 1));
  EXPECT_EQ(items[2].days_left, 76);
  EXPECT_EQ(items[2].notlar.size(), 2u);
  const nlohmann::json j = to_json(items[1]);
  EXPECT_EQ(j["rule"]["id"], "hmk-islah");
  EXPECT_EQ(j["dueDate"], nullptr);
  EXPECT_EQ(j["daysLeft"], nullptr);
  EXPECT_EQ(to_json(items[0])["dueDate"], "2026-12-14");

  // An unpadded month and day are accepted here. Every other malformed or impossible start in the
  // loop leaves all items without a due date.
  EXPECT_EQ(compute_deadlines(rules, "2026-3-3", d(2026, 3, 3), shipped())[0].days_left, 14);
  for (const char* bad : {"", "2026-11", "2026-11-30-1", "30.11.2026", "2026-02-30", "2026-11-30T00:00", "-11-30"})
    for (const auto& item : compute_deadlines(rules, bad, d(2026, 12, 15), shipped()))
      EXPECT_FALSE(item.due_date || item.days_left) << bad;
}

TEST(RecessQuestion, AskedOnlyWhenTheFlagChangesTheDay) {
  // gun is the end for the flag given. adli_tatil_sorusu is true in the two rows where the flag
  // changes that end and false in the rows where it does not.
  struct question_case {
    const char* rule;
    const char* start;
    bool subject;
    calendar_date gun;
    bool ask;
  } const cases[] = {
      {"hmk-cevap", "2026-07-11", false, d(2026, 7, 27), true},
      {"hmk-cevap", "2026-07-11", true, d(2026, 9, 7), true},
      {"hmk-cevap", "2026-03-03", false, d(2026, 3, 17), false},
      {"iik-odeme-emri-itiraz", "2026-07-28", true, d(2026, 8, 4), false},
  };
  for (const auto& c : cases) {
    const auto answer = deadline_with_recess_question(c.rule, c.start, c.subject, shipped());
    ASSERT_TRUE(answer) << c.rule << " " << c.start;
    EXPECT_EQ(answer->gun, c.gun) << c.rule << " " << c.start;
    EXPECT_EQ(answer->sonuc.end_date, c.gun);
    EXPECT_EQ(answer->adli_tatil_sorusu, c.ask) << c.rule << " " << c.start;
  }
  // Unlike compute_deadlines, this call rejects an unpadded date. It also returns nothing for an
  // unknown rule id and for a rule without a result.
  EXPECT_FALSE(deadline_with_recess_question("yok-boyle-kural", "2026-07-11", false, shipped()));
  EXPECT_FALSE(deadline_with_recess_question("hmk-cevap", "2026-7-11", false, shipped()));
  EXPECT_FALSE(deadline_with_recess_question("hmk-islah", "2026-07-11", false, shipped()));

  // recess_question returns the question, its legal basis and the extension length as json, worded
  // per rule. It returns nothing for kvkk-kurul-sikayet.
  EXPECT_EQ(*recess_question(*find_rule("cmk-istinaf")),
            (nlohmann::json{{"soru", "Dosya adli tatile tabi (tutuklu veya ivedi iş değil)"},
                            {"dayanak", "CMK m.331/4"},
                            {"sure", "üç gün"}}));
  EXPECT_EQ((*recess_question(*find_rule("vergi-dava-acma")))["soru"],
            "Mahkeme adli tatilde çalışmaya ara veriyor (İYUK m.61)");
  EXPECT_EQ((*recess_question(*find_rule("hmk-temyiz")))["soru"],
            "Dosya adli tatile tabi (HMK m.103 istisnalarından değil)");
  EXPECT_FALSE(recess_question(*find_rule("kvkk-kurul-sikayet")));
}

TEST(TermText, UnitsInTurkish) {
  // term_text renders the rule's term with its unit in Turkish and its citation, and returns an
  // empty string for an unknown id.
  EXPECT_EQ(term_text("hmk-cevap"), "tebliğden itibaren 2 hafta (HMK m.127)");
  EXPECT_EQ(term_text("iik-satis-isteme"), "tebliğden itibaren 12 ay (İİK m.106, m.110)");
  EXPECT_EQ(term_text("iyuk-iptal-davasi"), "tebliğden itibaren 60 gün (İYUK m.7)");
  EXPECT_EQ(term_text("yok"), "");
}

}  // namespace
}  // namespace doravek::deadlines
