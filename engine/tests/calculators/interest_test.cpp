#include "doravek/calculators/interest.hpp"

#include <gtest/gtest.h>

namespace doravek::calculators {
namespace {

calendar_date d(int y, unsigned m, unsigned day) { return calendar_date(y, m, day); }
const std::vector<legaldata::interest_period>& shipped() { return legaldata::builtin_snapshot().interest_rates; }

TEST(Interest, StatutoryRateChangeOfJune2024) {
  const auto r = interest(100000, d(2024, 5, 1), d(2024, 7, 1), "yasal", shipped());
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->dilimler.size(), 2u);
  EXPECT_EQ(r->dilimler[0].baslangic, d(2024, 5, 1));
  EXPECT_EQ(r->dilimler[0].bitis, d(2024, 6, 1));
  EXPECT_EQ(r->dilimler[0].gun_sayisi, 31);
  EXPECT_EQ(r->dilimler[0].oran, 0.09);
  EXPECT_EQ(r->dilimler[0].tutar, 764.38);
  EXPECT_EQ(r->dilimler[1].baslangic, d(2024, 6, 1));
  EXPECT_EQ(r->dilimler[1].gun_sayisi, 30);
  EXPECT_EQ(r->dilimler[1].oran, 0.24);
  EXPECT_EQ(r->dilimler[1].tutar, 1972.6);
  // 764.3836 + 1972.6027: the rounded sum of the unrounded slices
  EXPECT_EQ(r->toplam_faiz, 2736.99);
  EXPECT_EQ(r->toplam, 102736.99);
  EXPECT_EQ(r->anapara, 100000);
  EXPECT_EQ(r->faiz_turu, "yasal");
  EXPECT_FALSE(r->uyari);
}

TEST(Interest, SlicesAcrossYearsLeapYearAndOpenPeriod) {
  struct interest_case {
    const char* type;
    calendar_date start, end;
    std::size_t slices;
    double total;
  } const cases[] = {
      // a leap year still divides by 365: 152 days at 9 % and 214 days at 24 %
      {"yasal", d(2024, 1, 1), d(2025, 1, 1), 2, 17819.18},
      // into the open period from 2026-07-31: 30 days at 24 %, 31 days at 31 %
      {"kanuni_temerrut", d(2026, 7, 1), d(2026, 8, 31), 2, 4605.48},
      // half-year commercial periods: 2023 H2 16.75 % (184 days), 2024 H1 44.25 % (182 days)
      {"ticari_temerrut", d(2023, 7, 1), d(2024, 7, 1), 2, 30508.22},
      // one day
      {"avans", d(2025, 12, 20), d(2025, 12, 21), 1, 108.9},
  };
  for (const auto& c : cases) {
    const auto r = interest(100000, c.start, c.end, c.type, shipped());
    ASSERT_TRUE(r) << c.type;
    EXPECT_EQ(r->dilimler.size(), c.slices) << c.type;
    EXPECT_EQ(r->toplam_faiz, c.total) << c.type;
    std::int64_t days = 0;
    for (const auto& s : r->dilimler) days += s.gun_sayisi;
    EXPECT_EQ(days, days_between(c.start, c.end).value) << c.type;
    EXPECT_FALSE(r->uyari) << c.type;
  }
}

TEST(Interest, DaysWithoutARateAreCountedNotGuessed) {
  const auto avans = interest(100000, d(2022, 1, 1), d(2023, 1, 1), "avans", shipped());
  ASSERT_TRUE(avans);
  ASSERT_EQ(avans->dilimler.size(), 1u);
  EXPECT_EQ(avans->dilimler[0].baslangic, d(2022, 12, 31));
  EXPECT_EQ(avans->dilimler[0].gun_sayisi, 1);
  EXPECT_EQ(avans->toplam_faiz, 29.45);
  EXPECT_EQ(avans->uyari, "Aralığın 364 günü için oran verisi yok; yalnızca veri bulunan dönemler hesaplandı.");

  // a gap in the middle and missing days at the end add up
  const std::vector<legaldata::interest_period> gappy{
      {"x", d(2024, 1, 21), d(2024, 1, 31), 0.1, ""},
      {"x", d(2024, 1, 1), d(2024, 1, 10), 0.1, ""},
  };
  const auto r = interest(36500, d(2024, 1, 1), d(2024, 2, 10), "x", gappy);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->dilimler.size(), 2u);
  EXPECT_EQ(r->dilimler[0].gun_sayisi, 10);
  EXPECT_EQ(r->dilimler[1].gun_sayisi, 11);
  EXPECT_EQ(r->toplam_faiz, 210);
  EXPECT_EQ(r->uyari, "Aralığın 19 günü için oran verisi yok; yalnızca veri bulunan dönemler hesaplandı.");
}

TEST(Interest, ErrorCodesAndMessages) {
  const std::vector<legaldata::interest_period> starts_on_end{{"x", d(2024, 2, 1), std::nullopt, 0.1, ""}};
  struct error_case {
    double principal;
    std::optional<calendar_date> start, end;
    const char* type;
    const std::vector<legaldata::interest_period>* rates;
    const char* code;
    const char* message;
  } const cases[] = {
      {0, d(2024, 1, 1), d(2024, 2, 1), "yasal", &shipped(), "NEGATIF_ANAPARA", "Anapara pozitif bir sayı olmalı."},
      {-5, d(2024, 1, 1), d(2024, 2, 1), "yasal", &shipped(), "NEGATIF_ANAPARA", "Anapara pozitif bir sayı olmalı."},
      {std::nan(""), d(2024, 1, 1), d(2024, 2, 1), "yasal", &shipped(), "NEGATIF_ANAPARA",
       "Anapara pozitif bir sayı olmalı."},
      {100, d(2024, 1, 1), d(2024, 1, 1), "yasal", &shipped(), "GECERSIZ_TARIH", "Bitiş tarihi başlangıçtan sonra olmalı."},
      {100, d(2024, 2, 1), d(2024, 1, 1), "yasal", &shipped(), "GECERSIZ_TARIH", "Bitiş tarihi başlangıçtan sonra olmalı."},
      {100, std::nullopt, d(2024, 1, 1), "yasal", &shipped(), "GECERSIZ_TARIH", "Bitiş tarihi başlangıçtan sonra olmalı."},
      {100, d(2020, 1, 1), d(2021, 1, 1), "avans", &shipped(), "ORAN_YOK",
       "Bu tarih aralığında bu faiz türü için kayıtlı oran bulunamadı."},
      {100, d(2024, 1, 1), d(2024, 2, 1), "bilinmeyen", &shipped(), "ORAN_YOK",
       "Bu tarih aralığında bu faiz türü için kayıtlı oran bulunamadı."},
      // the only period starts on the end day: it overlaps the range but yields no slice
      {100, d(2024, 1, 1), d(2024, 2, 1), "x", &starts_on_end, "ORAN_YOK",
       "Bu tarih aralığında uygulanabilir oran bulunamadı."},
  };
  for (const auto& c : cases) {
    const auto r = interest(c.principal, c.start, c.end, c.type, *c.rates);
    ASSERT_FALSE(r) << c.code;
    EXPECT_EQ(r.error().code, c.code);
    EXPECT_EQ(r.error().message, c.message);
  }
}

}  // namespace
}  // namespace doravek::calculators
