#include "doravek/calculators/labour.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "doravek/calculators/money.hpp"

namespace doravek::calculators {

namespace {

double non_negative(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

int notice_weeks(double service_months) {
  if (service_months < 6) return 2;
  if (service_months < 18) return 4;
  if (service_months < 36) return 6;
  return 8;
}

// Severance capped by a neighbouring period's ceiling would be wrong by the whole raise (or more), so
// an exit the data has no ceiling for is refused, naming what is missing.
std::string missing_ceiling_message(const legaldata::labor_constants& constants, const calendar_date& exit) {
  const auto& periods = constants.kidem_tavani_donemleri;
  const std::string check = " Tavanı Hazine ve Maliye Bakanlığının duyurusundan teyit edip hesabı elle yapın.";
  if (periods.empty() || exit < periods.front().from) {
    const std::string since = periods.empty() ? "" : " (" + periods.front().from.dmy() + " öncesi)";
    return "Bu çıkış tarihi için kıdem tazminatı tavanı kayıtlı değil" + since + "; hesap yapılamıyor." + check;
  }
  const calendar_date start = exit.month() <= 6 ? calendar_date(exit.year(), 1, 1) : calendar_date(exit.year(), 7, 1);
  const calendar_date last = legaldata::half_year_end(start).plus(day_count(-1));
  return "Çıkış tarihinin dönemi (" + start.dmy() + " – " + last.dmy() +
         ") için kıdem tazminatı tavanı kayıtlı değil; hesap yapılamıyor." + check;
}

}  // namespace

result<labour_result> labour_receivables(const labour_inputs& in, const legaldata::labor_constants& constants) {
  if (!std::isfinite(in.brut_ucret) || in.brut_ucret <= 0)
    return fail("GECERSIZ_GIRDI", "calculators", "Brüt aylık ücret pozitif olmalı.");
  if (!in.giris || !in.cikis || !in.giris->ok() || !in.cikis->ok() || !(*in.giris < *in.cikis))
    return fail("GECERSIZ_GIRDI", "calculators", "Çıkış tarihi giriş tarihinden sonra olmalı.");
  const calendar_date entry = *in.giris;
  const calendar_date exit = *in.cikis;

  labour_result out;
  int years = exit.year() - entry.year();
  int months = static_cast<int>(exit.month()) - static_cast<int>(entry.month());
  int days = static_cast<int>(exit.day()) - static_cast<int>(entry.day());
  // Borrow the month before the exit month; when the entry day is later than that month is long
  // (entry on the 31st, exit on 1 March) one borrow still leaves the days negative, so borrowing
  // goes on month by month instead of reporting a negative day count.
  int borrow_year = exit.year();
  unsigned borrow_month = exit.month();
  while (days < 0) {
    --months;
    borrow_year = borrow_month == 1 ? borrow_year - 1 : borrow_year;
    borrow_month = borrow_month == 1 ? 12 : borrow_month - 1;
    days += static_cast<int>(days_in_month(borrow_year, borrow_month));
  }
  while (months < 0) {
    --years;
    months += 12;
  }
  const std::int64_t total_days = days_between(entry, exit).value;
  out.hizmet_suresi = {years, months, days, total_days};

  const double salary = in.brut_ucret;
  const double daily = salary / 30.0;
  const double hourly = salary / constants.aylik_calisma_saati;
  out.gunluk_ucret = round_kurus(daily);
  out.saatlik_ucret = round_kurus(hourly);

  const auto ceiling = legaldata::severance_ceiling_at(constants, exit);
  if (!ceiling) return fail("TAVAN_YOK", "calculators", missing_ceiling_message(constants, exit));
  const double unit = std::min(salary, ceiling->value);
  const double severance =
      unit * years + unit / 365.0 * static_cast<double>(total_days - std::int64_t{years} * 365);
  out.kidem = {round_kurus(unit), salary > ceiling->value, round_kurus(severance), ceiling->value, ceiling->from};

  const double service_months = years * 12.0 + months + days / 30.0;
  const int weeks = notice_weeks(service_months);
  const double notice = daily * weeks * 7;
  out.ihbar = {weeks, weeks * 7, round_kurus(notice)};

  const double leave_days = non_negative(in.izin_gun);
  const double leave = daily * leave_days;
  out.yillik_izin = {leave_days, round_kurus(leave)};

  const auto hourly_work = [&](double hours, double factor, hourly_item& item) {
    const double per_hour = hourly * factor;
    const double h = non_negative(hours);
    item = {h, round_kurus(per_hour), round_kurus(per_hour * h)};
    return per_hour * h;
  };
  const double overtime = hourly_work(in.fazla_mesai_saat, 1 + constants.fazla_mesai_zam_orani, out.fazla_mesai);
  const double rest_day = hourly_work(in.hafta_tatili_saat, 1 + constants.hafta_tatili_zam_orani, out.hafta_tatili);
  const double holiday = hourly_work(in.genel_tatil_saat, constants.genel_tatil_zam_orani, out.genel_tatil);

  out.toplam = round_kurus(severance + notice + leave + overtime + rest_day + holiday);
  return out;
}

}  // namespace doravek::calculators
