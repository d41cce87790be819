#include "doravek/calculators/labour.hpp"

#include <gtest/gtest.h>

namespace doravek::calculators {
namespace {

calendar_date d(int y, unsigned m, unsigned day) { return calendar_date(y, m, day); }
const legaldata::labor_constants& shipped() { return legaldata::builtin_snapshot().labor.at(2026); }

labour_inputs employment(calendar_date entry, calendar_date exit, double salary) {
  labour_inputs in;
  in.giris = entry;
  in.cikis = exit;
  in.brut_ucret = salary;
  return in;
}

TEST(Labour, SalaryAboveTheCeilingCapsSeveranceOnly) {
  const auto r = labour_receivables(employment(d(2021, 1, 1), d(2026, 1, 1), 100000), shipped());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->hizmet_suresi.yil, 5);
  EXPECT_EQ(r->hizmet_suresi.ay, 0);
  EXPECT_EQ(r->hizmet_suresi.gun, 0);
  EXPECT_EQ(r->hizmet_suresi.toplam_gun, 1826);
  EXPECT_TRUE(r->kidem.tavana_takildi);
  EXPECT_EQ(r->kidem.tavan, 64948.77);  // the period from 2026-01-01, in force on the exit day
  EXPECT_EQ(r->kidem.tavan_donemi, d(2026, 1, 1));
  EXPECT_EQ(r->kidem.yillik_birim, 64948.77);
  EXPECT_EQ(r->kidem.tutar, 324921.79);  // 5 × 64 948.77 + 64 948.77 / 365 for the leap day
  EXPECT_EQ(r->ihbar.hafta_sayisi, 8);
  EXPECT_EQ(r->ihbar.gun_sayisi, 56);
  EXPECT_EQ(r->ihbar.tutar, 186666.67);  // the full wage, not the ceiling
  EXPECT_EQ(r->gunluk_ucret, 3333.33);
  EXPECT_EQ(r->saatlik_ucret, 444.44);
  EXPECT_EQ(r->toplam, 511588.46);
}

// One exit in every shipped half year and on each boundary: the ceiling announced for the half year
// of the exit day, never a neighbour's; a half year without a figure, or an exit before the first,
// is refused with the period named.
TEST(Labour, CeilingOfTheExitDaysHalfYear) {
  struct ceiling_case {
    calendar_date exit;
    std::optional<double> ceiling;  // nullopt: refused
    const char* says = "";
  } const cases[] = {
      {d(2018, 12, 31), std::nullopt, "(01.01.2019 öncesi)"},
      {d(2019, 1, 1), 6017.60},
      {d(2019, 4, 15), 6017.60},
      {d(2019, 6, 30), 6017.60},
      {d(2019, 7, 1), 6379.86},
      {d(2019, 12, 31), 6379.86},
      {d(2020, 1, 1), 6730.15},
      {d(2020, 6, 30), 6730.15},
      {d(2020, 7, 1), std::nullopt, "(01.07.2020 – 31.12.2020)"},
      {d(2020, 12, 31), std::nullopt, "(01.07.2020 – 31.12.2020)"},
      {d(2021, 1, 1), 7638.96},
      {d(2021, 6, 30), 7638.96},
      {d(2021, 7, 1), 8284.51},
      {d(2021, 12, 31), 8284.51},
      {d(2022, 1, 1), 10848.59},
      {d(2022, 6, 30), 10848.59},
      {d(2022, 7, 1), 15371.40},
      {d(2022, 12, 31), 15371.40},
      {d(2023, 1, 1), 19982.83},
      {d(2023, 6, 30), 19982.83},
      {d(2023, 7, 1), 23489.83},
      {d(2023, 12, 31), 23489.83},
      {d(2024, 1, 1), 35058.58},
      {d(2024, 6, 30), 35058.58},
      {d(2024, 7, 1), 41828.42},
      {d(2024, 12, 31), 41828.42},
      {d(2025, 1, 1), 46655.43},
      {d(2025, 6, 30), 46655.43},
      {d(2025, 7, 1), 53919.68},
      {d(2025, 12, 31), 53919.68},
      {d(2026, 1, 1), 64948.77},
      {d(2026, 6, 30), 64948.77},
      {d(2026, 7, 1), 73729.87},
      {d(2026, 12, 31), 73729.87},
      {d(2027, 3, 1), std::nullopt, "(01.01.2027 – 30.06.2027)"},
  };
  for (const auto& c : cases) {
    // A wage far above every ceiling, so the figure used is the ceiling itself.
    const auto r = labour_receivables(employment(d(2010, 1, 1), c.exit, 1'000'000), shipped());
    if (!c.ceiling) {
      ASSERT_FALSE(r) << c.exit.iso();
      EXPECT_EQ(r.error().code, "TAVAN_YOK");
      EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
      EXPECT_NE(r.error().message.find("hesap yapılamıyor"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(r) << c.exit.iso();
    EXPECT_EQ(r->kidem.tavan, *c.ceiling) << c.exit.iso();
    EXPECT_EQ(r->kidem.yillik_birim, *c.ceiling) << c.exit.iso();
    EXPECT_TRUE(r->kidem.tavana_takildi);
    const int half_start = c.exit.month() <= 6 ? 1 : 7;
    EXPECT_EQ(r->kidem.tavan_donemi, d(c.exit.year(), half_start, 1)) << c.exit.iso();
  }

  // Below the ceiling the wage is the unit.
  const auto below = labour_receivables(employment(d(2020, 1, 1), d(2025, 12, 31), 30000), shipped());
  ASSERT_TRUE(below);
  EXPECT_FALSE(below->kidem.tavana_takildi);
  EXPECT_EQ(below->kidem.yillik_birim, 30000);
}

TEST(Labour, ServiceLengthBorrowingAndNoticeWeeks) {
  struct service_case {
    calendar_date entry, exit;
    int years, months, days;
    int notice_weeks;
  } const cases[] = {
      {d(2026, 1, 1), d(2026, 6, 1), 0, 5, 0, 2},      // 5 months
      {d(2024, 1, 1), d(2025, 7, 1), 1, 6, 0, 6},      // exactly 18 months
      {d(2024, 1, 2), d(2025, 7, 1), 1, 5, 29, 4},     // a day short of 18 months
      {d(2025, 7, 1), d(2026, 1, 1), 0, 6, 0, 4},
      {d(2023, 1, 1), d(2026, 1, 1), 3, 0, 0, 8},
      {d(2023, 1, 2), d(2026, 1, 1), 2, 11, 30, 8},    // borrows December's 31 days: 35 months 30 days = 36
      {d(2020, 2, 29), d(2021, 2, 28), 0, 11, 30, 4},  // leap day entry
      {d(2025, 3, 15), d(2026, 3, 10), 0, 11, 23, 4},  // borrows February 2026's 28 days
      {d(2023, 3, 15), d(2024, 3, 10), 0, 11, 24, 4},  // February 2024 has 29
      {d(2025, 1, 31), d(2025, 3, 1), 0, 0, 29, 2},    // one borrow is not enough: January too
  };
  for (const auto& c : cases) {
    const auto r = labour_receivables(employment(c.entry, c.exit, 30000), shipped());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->hizmet_suresi.yil, c.years) << c.entry.iso() << " → " << c.exit.iso();
    EXPECT_EQ(r->hizmet_suresi.ay, c.months) << c.entry.iso() << " → " << c.exit.iso();
    EXPECT_EQ(r->hizmet_suresi.gun, c.days) << c.entry.iso() << " → " << c.exit.iso();
    EXPECT_EQ(r->hizmet_suresi.toplam_gun, days_between(c.entry, c.exit).value);
    EXPECT_EQ(r->ihbar.hafta_sayisi, c.notice_weeks) << c.entry.iso() << " → " << c.exit.iso();
    EXPECT_EQ(r->ihbar.gun_sayisi, c.notice_weeks * 7);
  }
}

TEST(Labour, HourlyItemsLeaveAndTotalFromUnroundedItems) {
  auto in = employment(d(2026, 1, 1), d(2026, 3, 1), 10000);
  in.fazla_mesai_saat = 1;
  const auto r = labour_receivables(in, shipped());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kidem.tutar, 1616.44);        // 10 000 / 365 × 59
  EXPECT_EQ(r->ihbar.tutar, 4666.67);
  EXPECT_EQ(r->fazla_mesai.saat_basi_zamli, 66.67);
  EXPECT_EQ(r->fazla_mesai.tutar, 66.67);
  EXPECT_EQ(r->toplam, 6349.77);  // the rounded items would add up to 6 349.78

  auto hours = employment(d(2025, 1, 1), d(2026, 1, 1), 30000);
  hours.izin_gun = 10;
  hours.fazla_mesai_saat = 10;
  hours.hafta_tatili_saat = 10;
  hours.genel_tatil_saat = 10;
  const auto h = labour_receivables(hours, shipped());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->yillik_izin.gun_sayisi, 10);
  EXPECT_EQ(h->yillik_izin.tutar, 10000);
  EXPECT_EQ(h->fazla_mesai.saat_basi_zamli, 200);
  EXPECT_EQ(h->fazla_mesai.tutar, 2000);
  EXPECT_EQ(h->hafta_tatili.tutar, 2000);
  EXPECT_EQ(h->genel_tatil.saat_basi_zamli, 133.33);  // factor 1: one extra wage per hour
  EXPECT_EQ(h->genel_tatil.tutar, 1333.33);

  hours.izin_gun = -3;
  hours.fazla_mesai_saat = -1;
  const auto negative = labour_receivables(hours, shipped());
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->yillik_izin.tutar, 0);
  EXPECT_EQ(negative->fazla_mesai.saat, 0);
  EXPECT_EQ(negative->fazla_mesai.tutar, 0);
}

TEST(Labour, InvalidInputs) {
  struct invalid_case {
    std::optional<calendar_date> entry, exit;
    double salary;
    const char* message;
  } const cases[] = {
      {d(2020, 1, 1), d(2026, 1, 1), 0, "Brüt aylık ücret pozitif olmalı."},
      {d(2020, 1, 1), d(2026, 1, 1), -100, "Brüt aylık ücret pozitif olmalı."},
      {d(2020, 1, 1), d(2026, 1, 1), std::nan(""), "Brüt aylık ücret pozitif olmalı."},
      {d(2026, 1, 1), d(2026, 1, 1), 100, "Çıkış tarihi giriş tarihinden sonra olmalı."},
      {d(2026, 1, 2), d(2026, 1, 1), 100, "Çıkış tarihi giriş tarihinden sonra olmalı."},
      {std::nullopt, d(2026, 1, 1), 100, "Çıkış tarihi giriş tarihinden sonra olmalı."},
  };
  for (const auto& c : cases) {
    labour_inputs in;
    in.giris = c.entry;
    in.cikis = c.exit;
    in.brut_ucret = c.salary;
    const auto r = labour_receivables(in, shipped());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, "GECERSIZ_GIRDI");
    EXPECT_EQ(r.error().message, c.message);
  }
}

}  // namespace
}  // namespace doravek::calculators
