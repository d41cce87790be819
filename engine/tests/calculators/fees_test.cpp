#include "doravek/calculators/fees.hpp"

#include <gtest/gtest.h>

namespace doravek::calculators {
namespace {

const legaldata::snapshot& shipped() { return legaldata::builtin_snapshot(); }

TEST(CourtFees, ShippedRatesWithTheFixedMinimum) {
  struct fee_case {
    double value, decision, advance, total_advance, balance;
  } const cases[] = {
      {1000, 732, 183, 915, 549},                     // the fixed minimum decides
      {100000, 6831, 1707.75, 2439.75, 5123.25},
      {10716, 732.01, 183, 915, 549.01},              // just above the minimum: 732.00996 and 183.0025
      {12345, 843.29, 210.82, 942.82, 632.47},
      {0, 732, 183, 915, 549},
  };
  for (const auto& c : cases) {
    const auto r = court_fees(c.value, shipped().fee_rates.at(2026));
    EXPECT_EQ(r.dava_degeri, c.value);
    EXPECT_EQ(r.karar_ve_ilam_harci, c.decision) << c.value;
    EXPECT_EQ(r.pesin_harc, c.advance) << c.value;
    EXPECT_EQ(r.basvurma_harci, 732) << c.value;
    EXPECT_EQ(r.toplam_pesin, c.total_advance) << c.value;
    EXPECT_EQ(r.bakiye_harc, c.balance) << c.value;
  }
}

TEST(CourtFees, RoundsEachFigureFromUnroundedParts) {
  // decision 1000.006 → 1000.01, advance 250.0015 → 250.00, balance 750.0045 → 750.00 (not 750.01)
  const legaldata::fee_rate_table rates{{"karar_orani", 0.001}, {"pesin_orani", 0.25},
                                        {"basvurma_harci", 0.004}, {"maktu_karar_harci", 0}};
  const auto r = court_fees(1000006, rates);
  EXPECT_EQ(r.karar_ve_ilam_harci, 1000.01);
  EXPECT_EQ(r.pesin_harc, 250.0);
  EXPECT_EQ(r.bakiye_harc, 750.0);
  EXPECT_EQ(r.toplam_pesin, 250.01);  // 250.0015 + 0.004
}

TEST(AttorneyFee, MarginalBracketsOfTheShippedTariff) {
  const auto& steps = shipped().aaut_steps.at(2026);
  const auto million = attorney_fee(1'000'000, steps);
  EXPECT_EQ(million.vekalet_ucreti, 156000);
  ASSERT_EQ(million.detay.size(), 2u);
  EXPECT_EQ(million.detay[0].dilim, "₺0 – ₺600.000 (%16)");
  EXPECT_EQ(million.detay[0].tutar, 96000);
  EXPECT_EQ(million.detay[1].dilim, "₺600.000 – ₺1.200.000 (%15)");
  EXPECT_EQ(million.detay[1].tutar, 60000);

  const auto edge = attorney_fee(600'000, steps);  // exactly on a bracket edge: one row
  EXPECT_EQ(edge.vekalet_ucreti, 96000);
  EXPECT_EQ(edge.detay.size(), 1u);

  const auto past_edge = attorney_fee(600'000.01, steps);
  ASSERT_EQ(past_edge.detay.size(), 2u);
  EXPECT_EQ(past_edge.detay[1].tutar, 0);
  EXPECT_EQ(past_edge.vekalet_ucreti, 96000);

  const auto top = attorney_fee(20'000'000, steps);
  ASSERT_EQ(top.detay.size(), 10u);
  EXPECT_EQ(top.detay.back().dilim, "₺18.600.000 ve üzeri (%1)");
  EXPECT_EQ(top.detay.back().tutar, 14000);
  EXPECT_EQ(top.vekalet_ucreti, 1'256'000);

  for (const double nothing : {0.0, -5.0}) {
    const auto r = attorney_fee(nothing, steps);
    EXPECT_EQ(r.vekalet_ucreti, 0);
    EXPECT_TRUE(r.detay.empty());
  }
}

TEST(AttorneyFee, OddTariffs) {
  // Fractional limits and percentages; a tariff whose last bracket is closed stops there.
  const std::vector<legaldata::tariff_step> steps{{1000.5, 12.5}, {2000, 10}};
  const auto r = attorney_fee(5000, steps);
  ASSERT_EQ(r.detay.size(), 2u);
  EXPECT_EQ(r.detay[0].dilim, "₺0 – ₺1.000,5 (%13)");
  EXPECT_EQ(r.detay[0].tutar, 125.06);  // 125.0625
  EXPECT_EQ(r.detay[1].tutar, 99.95);
  EXPECT_EQ(r.vekalet_ucreti, 225.01);  // 225.0125
}

TEST(Vat, RatesAndKurusBoundaries) {
  struct vat_case {
    double base, rate, tax, total;
  } const cases[] = {
      {156000, 20, 31200, 187200}, {10000, 1, 100, 10100}, {10.05, 10, 1.01, 11.06}, {0.125, 20, 0.03, 0.15},
  };
  for (const auto& c : cases) {
    const auto r = vat(c.base, c.rate);
    EXPECT_EQ(r.matrah, c.base);
    EXPECT_EQ(r.oran, c.rate);
    EXPECT_EQ(r.kdv, c.tax) << c.base;
    EXPECT_EQ(r.toplam, c.total) << c.base;
  }
}

}  // namespace
}  // namespace doravek::calculators
