/*
 * Tests cover_account, which computes what remains of an enforcement debt, together with its text
 * form, its interest labels and the prefilling of its inputs from account rows. Each case builds
 * cover_inputs, usually through fixed for a contractual rate, and runs against the built-in rate
 * snapshot. The expectations trace the account's steps, the remaining balance by component, and
 * the warnings. In every case whose full warning list is checked, the list ends with the
 * not_included note.
 */
#include "doravek/calculators/cover_account.hpp"

#include <gtest/gtest.h>

namespace doravek::calculators {
namespace {

// Rates from the built-in data snapshot, passed to every cover_account call.
const std::vector<legaldata::interest_period>& shipped() { return legaldata::builtin_snapshot().interest_rates; }
const std::string not_included =
    "Tahsil harcı, cezaevi harcı ve takipten sonra eklenen masraflar hesaba dahil değildir; UYAP’taki dosya "
    "hesabından ekleyin.";

// The rate is a fraction, so 0.24 means 24 % a year.
cover_inputs fixed(double principal, const char* from, const char* to, double rate) {
  cover_inputs in;
  in.asil_alacak = principal;
  in.takip_tarihi = from;
  in.hesap_tarihi = to;
  in.faiz_turu = "sabit";
  in.sabit_oran = rate;
  return in;
}

// 100 000 at 24 % for one full year accrues 24 000; without collections the steps are just the
// start and the calculation date.
TEST(CoverAccount, FixedRateForAYearWithoutCollections) {
  const auto r = cover_account(fixed(100000, "2025-01-01", "2026-01-01", 0.24), shipped());
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->takip_sonrasi_faiz, 24000);
  EXPECT_EQ(r->tahsilat_toplam, 0);
  EXPECT_EQ(r->kalan.asil, 100000);
  EXPECT_EQ(r->kalan.takip_sonrasi_faiz, 24000);
  EXPECT_EQ(r->kalan.toplam, 124000);
  ASSERT_EQ(r->adimlar.size(), 2u);
  EXPECT_EQ(r->adimlar[0].olay, "Takip");
  EXPECT_EQ(r->adimlar[1].olay, "Hesap tarihi");
  EXPECT_EQ(r->adimlar[1].tarih, "2026-01-01");
  EXPECT_EQ(r->adimlar[1].faiz, 24000);
  EXPECT_EQ(r->uyarilar, std::vector<std::string>{not_included});
}

TEST(CoverAccount, CollectionsPayCostsThenInterestThenPrincipal) {
  // 36.5 % on 10 000 is 10 TL a day
  auto in = fixed(10000, "2026-01-01", "2026-01-21", 0.365);
  in.islemis_faiz = 500;
  in.masraf = 200;
  in.vekalet_ucreti = 100;
  in.tahsilatlar = {{"2026-01-11", 1000}};
  const auto r = cover_account(in, shipped());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->adimlar.size(), 3u);
  const auto& first = r->adimlar[0];
  EXPECT_EQ(first.tarih, "2026-01-01");
  EXPECT_EQ(first.asil, 10000);
  EXPECT_EQ(first.faiz, 500);
  // Costs and the attorney fee are held together: 200 + 100 = 300.
  EXPECT_EQ(first.masraf, 300);
  // 1 000 = 300 costs + 500 earlier interest + 100 later interest + 100 principal
  const auto& paid = r->adimlar[1];
  EXPECT_EQ(paid.tarih, "2026-01-11");
  EXPECT_EQ(paid.olay, "Tahsilat 1.000,00 TL");
  EXPECT_EQ(paid.asil, 9900);
  EXPECT_EQ(paid.faiz, 0);
  EXPECT_EQ(paid.masraf, 0);
  const auto& last = r->adimlar[2];
  EXPECT_EQ(last.asil, 9900);
  EXPECT_EQ(last.faiz, 99);  // ten days on the reduced principal
  // 100 from the first ten days plus 99 after the collection.
  EXPECT_EQ(r->takip_sonrasi_faiz, 199);
  EXPECT_EQ(r->tahsilat_toplam, 1000);
  EXPECT_EQ(r->kalan.asil, 9900);
  EXPECT_EQ(r->kalan.islemis_faiz, 0);
  EXPECT_EQ(r->kalan.takip_sonrasi_faiz, 99);
  EXPECT_EQ(r->kalan.masraf, 0);
  // 9 900 principal plus 99 interest.
  EXPECT_EQ(r->kalan.toplam, 9999);
}

TEST(CoverAccount, CollectionDatesAndExcess) {
  // The four collections fall after the calculation date, before the enforcement date, on an
  // impossible date, and at zero.
  auto in = fixed(1000, "2026-01-01", "2026-03-01", 0.10);
  in.islemis_faiz = 20;
  in.masraf = 100;
  in.vekalet_ucreti = 50;
  in.tahsilatlar = {{"2026-04-01", 10}, {"2025-12-01", 5000}, {"2026-02-30", 10}, {"2026-02-01", 0}};
  const auto r = cover_account(in, shipped());
  ASSERT_TRUE(r);
  // the early collection counts on the enforcement date, before any interest accrues
  ASSERT_EQ(r->adimlar.size(), 3u);
  EXPECT_EQ(r->adimlar[1].tarih, "2026-01-01");
  EXPECT_EQ(r->adimlar[1].olay, "Tahsilat 5.000,00 TL");
  for (const double balance : {r->adimlar[1].asil, r->adimlar[1].faiz, r->adimlar[1].masraf}) EXPECT_EQ(balance, 0);
  // The whole debt, 1 000 + 20 + 100 + 50 = 1 170, is paid at the start, so only 1 170 counts as
  // collected and 3 830 of the 5 000 is reported as excess. The impossible date and the zero
  // amount add neither a step nor a warning.
  EXPECT_EQ(r->tahsilat_toplam, 1170);
  EXPECT_EQ(r->takip_sonrasi_faiz, 0);
  EXPECT_EQ(r->kalan.toplam, 0);
  EXPECT_EQ(r->uyarilar,
            (std::vector<std::string>{
                "01.12.2025 tahsilatından 3.830,00 TL borcu aşıyor, iade ya da fazla ödeme olarak ayrıca değerlendirin.",
                "01.04.2026 tarihli tahsilat hesap tarihinden sonra, hesaba katılmadı.", not_included}));
}

TEST(CoverAccount, StatutoryInterestAndItsErrorsAsNotes) {
  cover_inputs in;
  in.asil_alacak = 100000;
  in.takip_tarihi = "2024-05-01";
  in.hesap_tarihi = "2024-07-01";
  in.faiz_turu = "yasal";
  const auto r = cover_account(in, shipped());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->takip_sonrasi_faiz, 2736.99);  // the interest tool's figure across the June 2024 change

  // With no advance rates in 2022, each interval, split at the collection, reports its own error
  // as a warning and accrues nothing.
  in.faiz_turu = "avans";
  in.takip_tarihi = "2022-01-01";
  in.hesap_tarihi = "2022-06-01";
  in.tahsilatlar = {{"2022-03-01", 100}};
  const auto none = cover_account(in, shipped());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->takip_sonrasi_faiz, 0);
  EXPECT_EQ(none->uyarilar,
            (std::vector<std::string>{
                "01.01.2022 ile 01.03.2022 arası faiz hesaplanamadı: Bu tarih aralığında bu faiz türü için kayıtlı "
                "oran bulunamadı.",
                "01.03.2022 ile 01.06.2022 arası faiz hesaplanamadı: Bu tarih aralığında bu faiz türü için kayıtlı "
                "oran bulunamadı.",
                not_included}));

  in.hesap_tarihi = "2023-01-01";  // the rates start on 2022-12-31
  in.tahsilatlar.clear();
  // From 2022-01-01 to 2023-01-01 only the last day has a rate, so 364 of the 365 days are
  // reported as missing, first among the warnings.
  const auto partial = cover_account(in, shipped());
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->uyarilar.front(),
            "Aralığın 364 günü için oran verisi yok; yalnızca veri bulunan dönemler hesaplandı.");
}

// Each row breaks one input of a valid one-month account and expects its message. A date not in
// year-month-day form is rejected like an empty one, and so is a fixed rate of zero.
TEST(CoverAccount, Validation) {
  struct invalid_case {
    cover_inputs in;
    const char* message;
  };
  auto with = [](auto change) {
    auto in = fixed(1000, "2026-01-01", "2026-02-01", 0.1);
    change(in);
    return in;
  };
  const invalid_case cases[] = {
      {with([](cover_inputs& i) { i.asil_alacak = 0; }), "Asıl alacak girin."},
      {with([](cover_inputs& i) { i.takip_tarihi = "01.01.2026"; }), "Takip ve hesap tarihini girin."},
      {with([](cover_inputs& i) { i.hesap_tarihi = ""; }), "Takip ve hesap tarihini girin."},
      {with([](cover_inputs& i) { i.hesap_tarihi = "2025-12-31"; }), "Hesap tarihi takip tarihinden önce olamaz."},
      {with([](cover_inputs& i) { i.sabit_oran = 0; }), "Sözleşmedeki yıllık faiz oranını girin."},
      // principal first, whatever else is wrong
      {with([](cover_inputs& i) { i.asil_alacak = -1; i.takip_tarihi = "x"; }), "Asıl alacak girin."},
  };
  for (const auto& c : cases) {
    const auto r = cover_account(c.in, shipped());
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message, c.message);
  }
  // the same day is a valid account with nothing accrued
  EXPECT_TRUE(cover_account(with([](cover_inputs& i) { i.hesap_tarihi = "2026-01-01"; }), shipped()));
}

TEST(CoverAccount, TextAccount) {
  auto in = fixed(10000, "2026-01-01", "2026-01-21", 0.365);
  in.islemis_faiz = 500;
  in.masraf = 200;
  in.vekalet_ucreti = 100;
  in.tahsilatlar = {{"2026-01-11", 1000}};
  in.kunye = "İstanbul 5. İcra Dairesi 2026/123 E.";
  const auto r = cover_account(in, shipped());
  ASSERT_TRUE(r);
  // The rate text is shown as given after %, a blank rate shows ?, and other interest types ignore
  // the rate.
  EXPECT_EQ(cover_interest_label("sabit", "36,5"), "Sözleşmedeki oran (%36,5)");
  EXPECT_EQ(cover_interest_label("sabit", " "), "Sözleşmedeki oran (%?)");
  EXPECT_EQ(cover_interest_label("avans", ""), "TCMB kısa vadeli avans faizi");
  // The text gives the case line, the heading with the calculation date, the inputs, and the
  // remaining debt by component. Amounts use dot thousands and comma decimals, and the text ends
  // with the not_included note.
  EXPECT_EQ(cover_account_text(in, *r, cover_interest_label("sabit", "36,5")),
            "İstanbul 5. İcra Dairesi 2026/123 E.\n"
            "KAPAK HESABI (21.01.2026 itibarıyla)\n"
            "Takip tarihi: 01.01.2026 · Faiz: Sözleşmedeki oran (%36,5)\n"
            "\n"
            "Asıl alacak: 10.000,00 TL\n"
            "İşlemiş faiz (takip öncesi): 500,00 TL\n"
            "Takip sonrası faiz: 199,00 TL\n"
            "Masraf ve vekalet ücreti: 300,00 TL\n"
            "Tahsilatlar: -1.000,00 TL\n"
            "\n"
            "KALAN BORÇ: 9.999,00 TL\n"
            "  asıl alacak 9.900,00 · işlemiş faiz 0,00 · takip sonrası faiz 99,00 · masraf 0,00\n"
            "\n"
            "Kısmi tahsilatlar TBK m.100 uyarınca önce masraf ve faize, kalanı asıl alacağa mahsup edilmiştir.\n"
            "Not: " + not_included);
}

// Rows are matched by name in any letter case. The second principal row is not added, and the
// collection fee, prison fee, the zero fee and the other item stay out of the costs.
TEST(CoverAccount, PrefillFromUyap) {
  const std::vector<uyap_account_row> rows{
      {"ASIL ALACAK", 150000.5}, {"Asıl Alacak (2)", 99},      {"İşlemiş Faiz", 1250},  {"Vekâlet Ücreti", 17000},
      {"Peşin Harç", 100.25},    {"Tebligat Gideri", 50.5},    {"Posta Masrafı", 20},   {"Tahsil Harcı", 900},
      {"Cezaevi Harcı", 300},    {"Başvurma Harcı", 0},        {"Diğer", 5}};
  const std::vector<collection> collections{{"2026-02-01", 1000}, {"2026-02-30", 5}, {"2026-03-01", 0}};
  const auto p = prefill_from_uyap(rows, collections);
  EXPECT_EQ(p.asil_alacak, 150000.5);
  EXPECT_EQ(p.islemis_faiz, 1250);
  EXPECT_EQ(p.vekalet_ucreti, 17000);
  EXPECT_EQ(p.masraf, 170.75);  // costs, fees, service and postage; not collection or prison fees
  // The collection on an impossible date and the zero one are dropped.
  ASSERT_EQ(p.tahsilatlar.size(), 1u);
  EXPECT_EQ(p.tahsilatlar[0].tarih, "2026-02-01");

  // a row naming a cost total wins over the sum, in either word order; plain letters match too
  for (const char* total : {"Toplam Masraf", "Masraf Toplamı", "TOPLAM GİDER"}) {
    // "Takip oncesi faiz" also fills the earlier interest, and plain letters stand in for ı, ş and
    // ç.
    const auto t = prefill_from_uyap({{"Asil alacak", 10}, {"Takip oncesi faiz", 3}, {"Pesin harc", 7}, {total, 42}}, {});
    EXPECT_EQ(t.masraf, 42) << total;
    EXPECT_EQ(t.asil_alacak, 10) << total;
    EXPECT_EQ(t.islemis_faiz, 3) << total;
  }
  // No rows and no collections give zero amounts.
  const auto empty = prefill_from_uyap({}, {});
  EXPECT_EQ(empty.asil_alacak, 0);
  EXPECT_EQ(empty.masraf, 0);
}

}  // namespace
}  // namespace doravek::calculators
