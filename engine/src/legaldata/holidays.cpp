#include "doravek/legaldata/holidays.hpp"

#include <utility>

namespace doravek::legaldata {

holiday_calendar::holiday_calendar(holiday_map days) : m_days(std::move(days)) {
  if (!m_days.empty()) m_covered_year = m_days.rbegin()->first.year();
}

const holiday_calendar& holiday_calendar::builtin() {
  static const holiday_calendar calendar(builtin_holidays());
  return calendar;
}

const holiday* holiday_calendar::find(const calendar_date& day) const {
  const auto found = m_days.find(day);
  return found == m_days.end() ? nullptr : &found->second;
}

bool holiday_calendar::is_full_holiday(const calendar_date& day) const {
  const holiday* h = find(day);
  return h && !h->half;
}

bool holiday_calendar::is_half_holiday(const calendar_date& day) const {
  const holiday* h = find(day);
  return h && h->half;
}

bool holiday_calendar::is_working_day(const calendar_date& day) const {
  return !day.is_weekend() && !is_full_holiday(day);
}

const holiday_map& builtin_holidays() {
  static const holiday_map days = [] {
    holiday_map m;
    const auto add = [&m](int y, unsigned mo, unsigned d, const char* name, bool half = false) {
      m.emplace(calendar_date(y, mo, d), holiday{name, half});
    };
    add(2026, 1, 1, "Yılbaşı");
    add(2026, 3, 19, "Ramazan Bayramı arefesi", true);
    add(2026, 3, 20, "Ramazan Bayramı 1. gün");
    add(2026, 3, 21, "Ramazan Bayramı 2. gün");
    add(2026, 3, 22, "Ramazan Bayramı 3. gün");
    add(2026, 4, 23, "Ulusal Egemenlik ve Çocuk Bayramı");
    add(2026, 5, 1, "Emek ve Dayanışma Günü");
    add(2026, 5, 19, "Atatürk’ü Anma, Gençlik ve Spor Bayramı");
    add(2026, 5, 26, "Kurban Bayramı arefesi", true);
    add(2026, 5, 27, "Kurban Bayramı 1. gün");
    add(2026, 5, 28, "Kurban Bayramı 2. gün");
    add(2026, 5, 29, "Kurban Bayramı 3. gün");
    add(2026, 5, 30, "Kurban Bayramı 4. gün");
    add(2026, 7, 15, "Demokrasi ve Millî Birlik Günü");
    add(2026, 8, 30, "Zafer Bayramı");
    add(2026, 10, 28, "Cumhuriyet Bayramı arefesi", true);
    add(2026, 10, 29, "Cumhuriyet Bayramı");

    add(2027, 1, 1, "Yılbaşı");
    add(2027, 3, 8, "Ramazan Bayramı arefesi", true);
    add(2027, 3, 9, "Ramazan Bayramı 1. gün");
    add(2027, 3, 10, "Ramazan Bayramı 2. gün");
    add(2027, 3, 11, "Ramazan Bayramı 3. gün");
    add(2027, 4, 23, "Ulusal Egemenlik ve Çocuk Bayramı");
    add(2027, 5, 1, "Emek ve Dayanışma Günü");
    add(2027, 5, 15, "Kurban Bayramı arefesi", true);
    add(2027, 5, 16, "Kurban Bayramı 1. gün");
    add(2027, 5, 17, "Kurban Bayramı 2. gün");
    add(2027, 5, 18, "Kurban Bayramı 3. gün");
    add(2027, 5, 19, "Atatürk’ü Anma, Gençlik ve Spor Bayramı / Kurban Bayramı 4. gün");
    add(2027, 7, 15, "Demokrasi ve Millî Birlik Günü");
    add(2027, 8, 30, "Zafer Bayramı");
    add(2027, 10, 28, "Cumhuriyet Bayramı arefesi", true);
    add(2027, 10, 29, "Cumhuriyet Bayramı");
    return m;
  }();
  return days;
}

}  // namespace doravek::legaldata
