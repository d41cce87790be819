/*
 * Works out legal deadlines in calendar days from a start date and a deadline_rule. The process
 * adds the term, moves an end date that is not a working day to the next working day, then applies
 * the judicial recess extension when the rule's recess kind has one and the caller says the file
 * is subject to it. Each adjustment adds an explanatory note to the deadline_result.
 * compute_deadlines runs deadline_for over many rules. deadline_with_recess_question runs it under
 * both recess answers to show whether the answer matters. All working-day and holiday checks go
 * through the given holiday_calendar.
 */
#include "doravek/deadlines/deadline.hpp"

#include <algorithm>

namespace doravek::deadlines {

namespace {

// Returns day itself when it is already a working day; otherwise it steps one day at a time.
calendar_date next_working_day_from(calendar_date day, const holiday_calendar& holidays) {
  while (!holidays.is_working_day(day)) day = day.plus(day_count(1));
  return day;
}

std::string join_notes(const std::vector<std::string>& notes) {
  std::string joined;
  for (const auto& note : notes) {
    if (!joined.empty()) joined += ' ';
    joined += note;
  }
  return joined;
}

// "year-month-day" in digits, each part non-empty, naming a day that exists.
std::optional<calendar_date> split_date(std::string_view text) {
  // Parts need no zero padding, so "2024-2-9" is accepted. Each part is limited to six digits,
  // which keeps the int accumulation from overflowing.
  int parts[3] = {0, 0, 0};
  std::size_t part = 0, digits = 0;
  for (const char c : text) {
    if (c == '-') {
      // A dash with no digits before it, or a third dash, rejects the text, as does a trailing
      // dash (checked after the loop).
      if (digits == 0 || ++part > 2) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 6) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits == 0) return std::nullopt;
  const calendar_date day(parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
  if (!day.ok()) return std::nullopt;
  return day;
}

}  // namespace

// Day and week terms are plain day additions and never set the month-end flag.
period_end add_period(const calendar_date& start, term_unit unit, int amount) {
  switch (unit) {
    case term_unit::gun: return {start.plus(day_count(amount)), false};
    case term_unit::hafta: return {start.plus(day_count(std::int64_t{amount} * 7)), false};
    case term_unit::ay: break;
  }
  // Months are counted from year 0 so the year and month come out of one division. For example, 31
  // January + 1 month gives February, whose last day is below 31, so the result is the last day of
  // February with the flag set.
  const std::int64_t months = std::int64_t{start.year()} * 12 + (start.month() - 1) + amount;
  const int year = static_cast<int>(months / 12);
  const auto month = static_cast<unsigned>(months % 12 + 1);
  const unsigned last = days_in_month(year, month);
  if (start.day() > last) return {calendar_date(year, month, last), true};
  return {calendar_date(year, month, start.day()), false};
}

// True from 20 July through 31 August, whatever the year.
bool in_judicial_recess(const calendar_date& day) {
  return (day.month() == 7 && day.day() >= 20) || day.month() == 8;
}

std::string_view weekday_name(const calendar_date& day) {
  static constexpr std::string_view names[] = {"Pazar",    "Pazartesi", "Salı",     "Çarşamba",
                                               "Perşembe", "Cuma",      "Cumartesi"};
  // The table starts at Sunday, so day_of_week must number Sunday as 0.
  return names[static_cast<int>(day.day_of_week())];
}

std::string label(const calendar_date& day, const holiday_calendar& holidays) {
  const std::string weekday(weekday_name(day));
  if (holidays.is_full_holiday(day)) {
    // Relies on find returning the entry whenever is_full_holiday is true.
    const std::string holiday = "resmî tatil: " + holidays.find(day)->name;
    return day.is_weekend() ? weekday + ", " + holiday : holiday;
  }
  return day.is_weekend() ? weekday + " (hafta sonu)" : weekday;
}

std::optional<deadline_result> deadline_for(const deadline_rule& rule, const calendar_date& start,
                                            const deadline_options& options,
                                            const holiday_calendar& holidays) {
  // Non-positive amounts and invalid start dates give no result.
  if (rule.amount <= 0 || !start.ok()) return std::nullopt;
  deadline_result r;
  r.start_date = start;
  r.adli_tatile_tabi = options.adli_tatile_tabi;
  auto& notes = r.notlar;

  // This mode only adds a note; the calculation below is the same either way.
  if (options.is_gunu_mode)
    notes.push_back(
        "İş günü modu kaldırıldı: kanuni süreler takvim günüyle işler ve tatiller süreye dâhildir "
        "(HMK m.93, İYUK m.8/2, VUK m.18). Sonuç takvim günüyle hesaplandı.");

  // The raw end date is kept in the result even when later steps move the final date.
  const period_end raw = add_period(start, rule.unit, rule.amount);
  r.ham_son_gun = raw.day;
  if (raw.ay_sonu)
    notes.push_back("Başlangıç gününe karşılık gelen gün son ayda bulunmadığından süre ayın son günü (" +
                    raw.day.dmy() + ") biter (HMK m.92/2 ve benzeri hükümler).");

  // Off weekends and full holidays; half days are working days until 13.00 and never move it.
  calendar_date day = raw.day;
  // The rule's own citation is used when present; otherwise the category default from
  // roll_forward_citation is used.
  if (rule.tatil_otelemesi) {
    day = next_working_day_from(raw.day, holidays);
    if (day != raw.day) {
      r.otelendi = true;
      const std::string citation(rule.tatil_dayanagi ? std::string_view(*rule.tatil_dayanagi)
                                                     : roll_forward_citation(rule.category));
      notes.push_back("Takvime göre son gün " + raw.day.dmy() + ", " + label(raw.day, holidays) + ". " +
                      citation + " uyarınca süre izleyen ilk iş günü olan " + day.dmy() +
                      " günü biter.");
    }
  } else if (!holidays.is_working_day(raw.day)) {
    // Without roll-forward the date stays as it is, and the note only warns that it falls on a
    // non-working day.
    notes.push_back("Son gün " + raw.day.dmy() + ", " + label(raw.day, holidays) +
                    ". Bu süre için tatil ötelemesi uygulanmadı; işlemi önceki iş gününe kadar yapın.");
  }

  // The recess is judged on the day after moving: a term that ends on a weekend just before
  // 20 July can be carried into it.
  calendar_date final_day = day;
  // For example, a raw end on Saturday 19 July 2025 moves to Monday 21 July when no holiday falls
  // then. That is inside the recess, so the extension check applies.
  if (in_judicial_recess(day)) {
    const recess_extension* extension = recess_extension_for(rule.adli_tatil);
    if (!extension) {
      notes.push_back(
          "Son gün adli tatile (20 Temmuz - 31 Ağustos) rastlıyor; adli tatil bu süreyi uzatmaz "
          "(uzatma yalnız HMK m.104, CMK m.331/4 ve İYUK m.8/3 sürelerinde öngörülür).");
    } else {
      // The extended date counts from 31 August of the end day's year, then is rolled forward too
      // when the rule rolls forward.
      const calendar_date candidate =
          calendar_date(day.year(), 8, 31).plus(day_count(extension->days_after_august));
      const calendar_date extended =
          rule.tatil_otelemesi ? next_working_day_from(candidate, holidays) : candidate;
      const std::string suffix =
          extended != candidate ? " (" + candidate.dmy() + ", " + label(candidate, holidays) +
                                      " olduğundan izleyen ilk iş günü)"
                                : "";
      // The extension moves final_day only when the caller says the file is subject to the recess.
      // Otherwise the extended date appears only in a note and the result keeps day.
      if (options.adli_tatile_tabi) {
        notes.push_back("Son gün (" + day.dmy() + ") adli tatile rastladığı için " +
                        std::string(extension->dayanak) +
                        " uyarınca tatilin bittiği 31 Ağustos’tan itibaren " +
                        std::string(extension->sure) + " uzatıldı: " + extended.dmy() + suffix + ".");
        // Warns when only the weekend or holiday move brought the term into the recess, as in the
        // 19 July example.
        if (r.otelendi && !in_judicial_recess(raw.day))
          notes.push_back("Dikkat: takvime göre son gün (" + raw.day.dmy() +
                          ") adli tatilden önceydi; tatil ötelemesiyle adli tatile girdiği için uzatma "
                          "uygulandı. Temkinli davranmak için " +
                          day.dmy() + " tarihini esas alın.");
        final_day = extended;
        r.adli_tatil_uzatmasi = true;
      } else {
        notes.push_back("Son gün adli tatile rastlıyor. Dosya " + std::string(extension->kosul) +
                        ", süre " + std::string(extension->dayanak) + " uyarınca " + extended.dmy() +
                        " tarihine uzar" + suffix +
                        ". Adli tatile tabi olduğundan emin değilseniz bu sonuçtaki tarihi esas alın.");
      }
    }
  }

  // A half-day holiday on the final day only adds a note and sets yarim_gun; the date is not
  // moved.
  if (const legaldata::holiday* h = holidays.find(final_day); h && h->half) {
    r.yarim_gun = true;
    notes.push_back("Son gün " + (h->name.empty() ? std::string("yarım gün tatil") : h->name) +
                    ": tatil saat 13.00’te başlar (2429 sayılı Kanun). Yarım gün, süreyi ertesi iş "
                    "gününe taşımaz kabulüyle hesaplandı; işlemi o gün saat 13.00’ten önce yapın.");
  }

  // A covered_year of 0 skips this check. Otherwise it warns when the final day lies past the last
  // year with holiday data.
  if (holidays.covered_year() > 0 && final_day.year() > holidays.covered_year())
    notes.push_back(std::to_string(final_day.year()) +
                    " yılı için resmî tatil verisi yok; son günün dinî bayrama rastlayıp rastlamadığını "
                    "ayrıca kontrol edin.");

  r.end_date = final_day;
  // Counted from the start date to the final date after all moves and extensions.
  r.total_calendar_days = days_between(start, final_day).value;
  return r;
}

nlohmann::json to_json(const deadline_result& r) {
  nlohmann::json out = {{"startDate", r.start_date.iso()},
                        {"endDate", r.end_date.iso()},
                        {"mode", "takvim"},
                        {"skipAdliTatil", r.adli_tatile_tabi},
                        {"adliTatileTabi", r.adli_tatile_tabi},
                        {"totalCalendarDays", r.total_calendar_days},
                        {"hamSonGun", r.ham_son_gun.iso()},
                        {"otelendi", r.otelendi},
                        {"adliTatilUzatmasi", r.adli_tatil_uzatmasi},
                        {"yarimGun", r.yarim_gun},
                        {"notlar", r.notlar}};
  if (!r.notlar.empty()) out["rolledNote"] = join_notes(r.notlar);
  return out;
}

// Returns one item per rule pointer, in the same order. A null rule, an unparsable start or a
// failed calculation leaves due_date, days_left and notlar empty.
std::vector<computed_deadline> compute_deadlines(const std::vector<const deadline_rule*>& rules,
                                                 std::string_view start_iso,
                                                 const calendar_date& today,
                                                 const holiday_calendar& holidays) {
  const std::optional<calendar_date> start = split_date(start_iso);
  std::vector<computed_deadline> items;
  items.reserve(rules.size());
  for (const deadline_rule* rule : rules) {
    computed_deadline item{rule, std::nullopt, std::nullopt, {}};
    if (start && rule) {
      // Uses default deadline_options, so recess handling follows their defaults and not a
      // per-call answer.
      if (auto result = deadline_for(*rule, *start, {}, holidays)) {
        item.due_date = result->end_date;
        // Counted from today to the due date.
        item.days_left = days_between(today, result->end_date).value;
        item.notlar = std::move(result->notlar);
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Missing values are written as JSON null so every key is always present.
nlohmann::json to_json(const computed_deadline& item) {
  return {{"rule", item.rule ? to_json(*item.rule) : nlohmann::json(nullptr)},
          {"dueDate", item.due_date ? nlohmann::json(item.due_date->iso()) : nlohmann::json(nullptr)},
          {"daysLeft", item.days_left ? nlohmann::json(*item.days_left) : nlohmann::json(nullptr)},
          {"notlar", item.notlar}};
}

std::optional<recess_answer> deadline_with_recess_question(std::string_view rule_id,
                                                           std::string_view start_iso,
                                                           bool subject,
                                                           const holiday_calendar& holidays) {
  const deadline_rule* rule = find_rule(rule_id);
  const auto start = calendar_date::parse_iso(start_iso);
  if (!rule || !start) return std::nullopt;
  // Both recess answers are computed. The flag in the answer is true when they give different end
  // dates, meaning the question changes the result.
  auto chosen = deadline_for(*rule, *start, {subject, false}, holidays);
  const auto other = deadline_for(*rule, *start, {!subject, false}, holidays);
  if (!chosen || !other) return std::nullopt;
  const calendar_date gun = chosen->end_date;
  return recess_answer{gun, std::move(*chosen), gun != other->end_date};
}

// Gives no question for rules whose recess kind has no extension.
std::optional<nlohmann::json> recess_question(const deadline_rule& rule) {
  const recess_extension* extension = recess_extension_for(rule.adli_tatil);
  if (!extension) return std::nullopt;
  return nlohmann::json{{"soru", extension->soru}, {"dayanak", extension->dayanak}, {"sure", extension->sure}};
}

// An unknown rule id gives an empty string; units other than week and month are written as "gün".
std::string term_text(std::string_view rule_id) {
  const deadline_rule* rule = find_rule(rule_id);
  if (!rule) return {};
  const char* unit = rule->unit == term_unit::hafta ? "hafta" : rule->unit == term_unit::ay ? "ay" : "gün";
  return "tebliğden itibaren " + std::to_string(rule->amount) + " " + unit + " (" + rule->legal_ref + ")";
}

}  // namespace doravek::deadlines
