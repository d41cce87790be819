#include "doravek/calculators/json.hpp"

#include <gtest/gtest.h>

#include "doravek/legaldata/snapshot.hpp"

namespace doravek::calculators {
namespace {

const json& snapshot() {
  static const json s = legaldata::to_json(legaldata::builtin_snapshot());
  return s;
}

TEST(CalculatorJson, TypedTextAndSnapshotPartsGoIn) {
  const json i = interest_json("100.000", "2024-05-01", "2024-07-01", "yasal", snapshot()["interestRates"]);
  EXPECT_EQ(i["toplamFaiz"], 2736.99);
  EXPECT_EQ(i["dilimler"][1]["gunSayisi"], 30);
  EXPECT_FALSE(i.contains("uyari"));
  EXPECT_EQ(interest_json("yüz bin", "2024-05-01", "2024-07-01", "yasal", snapshot()["interestRates"])["kod"],
            "NEGATIF_ANAPARA");
  EXPECT_EQ(interest_json(100, "2024-05-01", "2024/07/01", "yasal", snapshot()["interestRates"])["kod"], "GECERSIZ_TARIH");

  EXPECT_EQ(court_fees_json(1000, snapshot()["feeRates"]["2026"])["toplam_pesin"], 915);
  EXPECT_EQ(attorney_fee_json(1000000, snapshot()["aautSteps"]["2026"])["detay"][1]["dilim"],
            "₺600.000 – ₺1.200.000 (%15)");

  const json cover = cover_account_json(
      {{"asilAlacak", "150.000,50"}, {"takipTarihi", "2025-01-01"}, {"hesapTarihi", "2026-01-01"},
       {"faizTuru", "sabit"}, {"sabitOran", 0.24}, {"tahsilatlar", {{{"tarih", "2025-06-01"}, {"tutar", "1.000"}}}}},
      snapshot()["interestRates"]);
  EXPECT_EQ(cover["adimlar"][0]["asil"], 150000.5);
  EXPECT_EQ(cover["tahsilatToplam"], 1000);
  EXPECT_EQ(cover_account_json({{"asilAlacak", "150,000"}}, json())["hata"], "Takip ve hesap tarihini girin.");

  const json labour = labour_json({{"giris", "2021-01-01"}, {"cikis", "2026-01-01"}, {"brutUcret", 100000}},
                                  snapshot()["laborConstants"]["2026"]);
  EXPECT_EQ(labour["kidem"]["tavanaTakildi"], true);
  EXPECT_EQ(labour["kidem"]["tavanDonemi"], "2026-01-01");
  EXPECT_EQ(labour_json({{"giris", "2021-01-01"}, {"cikis", "2026-01-01"}}, json())["mesaj"],
            "Brüt aylık ücret pozitif olmalı.");
}

TEST(CalculatorJson, SentenceInputsAreCheckedFieldByField) {
  const json ok = sentence_json({{"sucTuru", "genel"}, {"hapisBaslangic", "2026-01-01"}, {"sucTarihi", ""}});
  EXPECT_EQ(ok["ks"]["tarih"], "2031-01-01");
  EXPECT_EQ(ok["dsErken"], nullptr);
  EXPECT_EQ(ok["toplamGun"], 3652);
  const json life = sentence_json({{"cezaTuru", "agir_muebbet"}, {"sucTuru", "teror"}, {"hapisBaslangic", "2026-01-01"}});
  EXPECT_EQ(life["ks"], nullptr);
  EXPECT_EQ(life["cezaBitis"], nullptr);

  struct invalid_case {
    json in;
    const char* message;
  } const cases[] = {
      {{{"hapisBaslangic", "2026-02-30"}}, "Cezaevine giriş tarihi geçersiz."},
      {json::object(), "Cezaevine giriş tarihi geçersiz."},
      {{{"hapisBaslangic", "2026-01-01"}, {"sucTarihi", "dün"}}, "Suç tarihi geçersiz."},
      {{{"hapisBaslangic", "2026-01-01"}, {"cezaTuru", "omur_boyu"}}, "Ceza türünü seçin."},
      {{{"hapisBaslangic", "2026-01-01"}, {"cezaYil", 0}}, "Ceza süresi pozitif olmalı."},
      {json::array({1, 2}), "Cezaevine giriş tarihi geçersiz."},
  };
  for (const auto& c : cases) {
    const json r = sentence_json(c.in);
    EXPECT_EQ(r["kod"], "GECERSIZ_GIRDI") << c.in.dump();
    EXPECT_EQ(r["mesaj"], c.message) << c.in.dump();
  }
  // fields of the wrong type count as absent; absurd terms are held where date arithmetic stays sound
  EXPECT_EQ(sentence_json({{"hapisBaslangic", "2026-01-01"}, {"tekerrur", true}, {"cezaYil", "10"}})["ks"]["tarih"],
            "2031-01-01");
  EXPECT_TRUE(sentence_json({{"hapisBaslangic", "2026-01-01"}, {"cezaYil", 1e300}})["ks"].is_object());
}

}  // namespace
}  // namespace doravek::calculators
