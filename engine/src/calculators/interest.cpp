#include "doravek/calculators/interest.hpp"

#include <algorithm>
#include <cmath>

#include "doravek/calculators/money.hpp"

namespace doravek::calculators {

result<interest_result> interest(double principal, std::optional<calendar_date> start,
                                 std::optional<calendar_date> end, std::string_view type,
                                 const std::vector<legaldata::interest_period>& rates) {
  if (!std::isfinite(principal) || principal <= 0)
    return fail("NEGATIF_ANAPARA", "calculators", "Anapara pozitif bir sayı olmalı.");
  if (!start || !end || !start->ok() || !end->ok() || !(*start < *end))
    return fail("GECERSIZ_TARIH", "calculators", "Bitiş tarihi başlangıçtan sonra olmalı.");

  const calendar_date open_end(9999, 12, 31);
  std::vector<const legaldata::interest_period*> rows;
  for (const auto& r : rates)
    if (r.type == type && !(*end < r.period_start) && !(r.period_end.value_or(open_end) < *start))
      rows.push_back(&r);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto* a, const auto* b) { return a->period_start < b->period_start; });
  if (rows.empty())
    return fail("ORAN_YOK", "calculators", "Bu tarih aralığında bu faiz türü için kayıtlı oran bulunamadı.");

  interest_result out;
  out.anapara = principal;
  out.faiz_turu = std::string(type);
  out.baslangic = *start;
  out.bitis = *end;
  calendar_date cursor = *start;
  std::int64_t missing = 0;
  double sum = 0;
  for (const auto* row : rows) {
    const calendar_date period_end = row->period_end ? row->period_end->plus(day_count(1)) : open_end;
    const calendar_date slice_start = std::max(cursor, row->period_start);
    const calendar_date slice_end = std::min(*end, period_end);
    if (slice_start < cursor || !(slice_start < slice_end)) continue;
    missing += days_between(cursor, slice_start).value;
    const std::int64_t days = days_between(slice_start, slice_end).value;
    const double amount = principal * row->rate * static_cast<double>(days) / 365.0;
    sum += amount;
    out.dilimler.push_back({slice_start, slice_end, row->rate, days, round_kurus(amount)});
    cursor = slice_end;
  }
  if (cursor < *end) missing += days_between(cursor, *end).value;
  if (out.dilimler.empty())
    return fail("ORAN_YOK", "calculators", "Bu tarih aralığında uygulanabilir oran bulunamadı.");
  out.toplam_faiz_ham = sum;
  out.toplam_faiz = round_kurus(sum);
  out.toplam = round_kurus(principal + sum);
  if (missing > 0)
    out.uyari = "Aralığın " + std::to_string(missing) +
                " günü için oran verisi yok; yalnızca veri bulunan dönemler hesaplandı.";
  return out;
}

}  // namespace doravek::calculators
