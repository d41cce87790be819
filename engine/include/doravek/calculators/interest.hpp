#pragma once
// Simple interest (principal × rate × days / 365) over the rate periods of one interest type, slice
// by slice. Days without a rate are not guessed: they are counted and reported.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/legaldata/snapshot.hpp"
#include "doravek/result.hpp"

namespace doravek::calculators {

struct interest_slice {
  calendar_date baslangic{1970, 1, 1};
  calendar_date bitis{1970, 1, 1};  // the day after the slice's last day
  double oran = 0;                  // fraction per year
  std::int64_t gun_sayisi = 0;
  double tutar = 0;
};

struct interest_result {
  double anapara = 0;
  std::string faiz_turu;
  calendar_date baslangic{1970, 1, 1};
  calendar_date bitis{1970, 1, 1};
  double toplam_faiz = 0;
  double toplam = 0;
  std::vector<interest_slice> dilimler;
  std::optional<std::string> uyari;  // days of the range that had no rate
  double toplam_faiz_ham = 0;        // the unrounded sum, for callers that go on adding
};

// Error codes (the `code` of the error): NEGATIF_ANAPARA, GECERSIZ_TARIH, ORAN_YOK.
result<interest_result> interest(double principal, std::optional<calendar_date> start,
                                 std::optional<calendar_date> end, std::string_view type,
                                 const std::vector<legaldata::interest_period>& rates);

}  // namespace doravek::calculators
