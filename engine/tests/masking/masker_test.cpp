#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doravek/masking/masking.hpp"
#include "mask_table.hpp"

namespace {

using doravek::masking::masker;
using doravek::masking::mask_options;

using doravek::masking::testing::case_row;
using doravek::masking::testing::masked;

// One row per step or rule; each input is a piece of a Turkish petition.
TEST(Masking, EachStepReplacesItsValue) {
  const std::vector<case_row> rows = {
      // 1. e-mail
      {"Yazışmalar av.ayse_k@büro.com.tr adresine", "Yazışmalar [E_POSTA_1] adresine"},
      // 4. birth dates
      {"12.03.1985 doğumlu şüpheli", "[DOGUM_TARIHI_1] doğumlu şüpheli"},
      {"1985 doğumlu", "[DOGUM_TARIHI_1] doğumlu"},
      {"Doğum Tarihi: 07/11/1990 olan", "Doğum Tarihi: [DOGUM_TARIHI_1] olan"},
      // 5. land registry
      {"dava konusu 112 ada 7 parsel sayılı taşınmaz", "dava konusu [TAPU_1] sayılı taşınmaz"},
      {"ada no 112, parsel no 7 üzerinde", "[TAPU_1] üzerinde"},
      // 6. labelled numbers: the label stays
      {"pasaport no: U12345678 ile", "pasaport no: [PASAPORT_1] ile"},
      {"SGK sicil no 1234567890123", "SGK sicil no [SGK_NO_1]"},
      {"cilt no 12, hane no 345", "cilt no [NUFUS_1], hane no [NUFUS_2]"},
      {"İstanbul Barosu sicil no: 45678", "İstanbul Barosu sicil no: [SICIL_1]"},
      {"cüzdan seri no A12B345678", "cüzdan seri no [SERI_NO_1]"},
      {"sürücü belgesi no 1234567", "sürücü belgesi no [SURUCU_BELGESI_1]"},
      {"hesap no: 12345678-901 olan", "hesap no: [HESAP_NO_1] olan"},
      {"şasi no WVWZZZ1JZXW000001 olan", "şasi no [SASI_NO_1] olan"},
      {"MERSİS no: 0123456789012345", "MERSİS no: [MERSIS_1]"},
      // 7. places
      {"Doğum yeri: Çankaya / Ankara", "Doğum yeri: [DOGUM_YERI_1]"},
      {"Sivas ili Zara ilçesi Bölücek köyü nüfusuna kayıtlı", "[NUFUS_YERI_1] nüfusuna kayıtlı"},
      {"kızlık soyadı Öztürk olan", "kızlık soyadı [KISI_1] olan"},
      // 8. card (Luhn), 9. IP, 10. IBAN
      {"kart 4111-1111-1111-1111 ile", "kart [KART_NO_1] ile"},
      {"sunucu 192.168.1.20 idi", "sunucu [IP_1] idi"},
      {"TR33 0006 1005 1978 6457 8413 26 nolu", "[IBAN_1] nolu"},
      // 11. telephones
      {"tel: +90 (532) 123 45 67.", "tel: [TELEFON_1]."},
      {"ev 0212 345 67 89 ve cep 532-123-4567", "ev [TELEFON_1] ve cep [TELEFON_2]"},
      // 13. tax numbers, 14. plates, 15. UUID and e-invoice
      {"VKN: 1234567890", "VKN: [VERGI_NO_1]"},
      {"34 ABC 123 plakalı araç", "[PLAKA_1] plakalı araç"},
      {"ETTN 3f2504e0-4f89-11d3-9a0c-0305e82c3301 olan", "ETTN [ETTN_1] olan"},
      {"GIB2024000000123 numaralı", "[FATURA_NO_1] numaralı"},
      // 16. case numbers, 17. labelled references
      {"2023/145 Esas sayılı dosya", "[DOSYA_NO_1] Esas sayılı dosya"},
      {"Sipariş No: AB-99812 tarihli", "Sipariş No: [REFERANS_NO_1] tarihli"},
      {"fatura no: FTR55667", "fatura no: [FATURA_NO_1]"},
      // 18. addresses
      {"Atatürk Mah. Gazi Cad. No:12 D:5 Kadıköy", "[ADRES_1]"},
      {"adresi: Bağdat caddesi üzeri kırmızı bina", "adresi: [ADRES_1]"},
      // 19. long numbers, 20. codes
      {"dosya 123456789012 sayılı", "dosya [NUMARA_1] sayılı"},
      {"başvuru kodu yok, işlem XK92-LM44 idi", "başvuru kodu yok, işlem [REFERANS_NO_1] idi"},
  };
  for (const auto& row : rows) EXPECT_EQ(masked(row.input), row.expected) << row.input;
}

TEST(Masking, LeavesLookAlikes) {
  const std::vector<const char*> unchanged = {
      "Yargıtay 9 HD 2019 kararı",                  // court abbreviation, not a plate
      "TR33 0006 1005 1978 6457 8413 27 nolu",      // one digit changed
      "kart 4111 1111 1111 1112 ile",               // fails Luhn
      "Toplam 300.000,00 TL",                       // amounts are not numbers to hide
      "01.02.2020/5 tarihli",                       // a date, not a case number
  };
  for (const char* text : unchanged) EXPECT_EQ(masked(text), text);
}

TEST(Masking, IdentityNumberLabelledOrChecked) {
  // 10000000146 passes the check; 12345678901 does not. Digits that are not an identity number are
  // still a long number, hidden under NUMARA.
  EXPECT_EQ(masked("kimlik no 12345678901"), "kimlik no [TCKN_1]");
  EXPECT_EQ(masked("T.C. Kimlik No: 12345678901"), "T.C. Kimlik No: [TCKN_1]");
  EXPECT_EQ(masked("sahibi 10000000146 olan"), "sahibi [TCKN_1] olan");
  EXPECT_EQ(masked("sahibi 12345678901 olan"), "sahibi [NUMARA_1] olan");
  EXPECT_EQ(masked("kimlik no 01234567890"), "kimlik no [TCKN_1]");
  EXPECT_EQ(masked("sahibi 01234567890 olan"), "sahibi [NUMARA_1] olan");
}

TEST(Masking, TaxNumberNeedsLabelNearby) {
  // 1234567808 passes the tax-number check, 1234567809 does not; away from a tax label a ten-digit
  // number is a long number.
  EXPECT_EQ(masked("Şirketin vergi dairesi Kadıköy olup 1234567808 numaralı"),
            "Şirketin vergi dairesi Kadıköy olup [VERGI_NO_1] numaralı");
  EXPECT_EQ(masked("Şirketin vergi dairesi Kadıköy olup 1234567809 numaralı"),
            "Şirketin vergi dairesi Kadıköy olup [NUMARA_1] numaralı");
  EXPECT_EQ(masked("karar 1234567808 numaralı"), "karar [NUMARA_1] numaralı");
}

TEST(Masking, QueryKeepsCaseNumbers) {
  masker m;
  mask_options query;
  query.excluded.insert("DOSYA_NO");
  EXPECT_EQ(m.mask("2021/455 esas kira tespiti", query).text, "2021/455 esas kira tespiti");
  EXPECT_EQ(m.mask("2021/455 esas kira tespiti").text, "[DOSYA_NO_1] esas kira tespiti");
}

TEST(Masking, SameValueSamePlaceholderAndCount) {
  masker m;
  const auto first = m.mask("tel 0532 111 22 33, tekrar 05321112233 ve 0 532 111 22 33");
  EXPECT_EQ(first.text, "tel [TELEFON_1], tekrar [TELEFON_1] ve [TELEFON_1]");
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(m.mask("yeni tel 0533 000 00 00").text, "yeni tel [TELEFON_2]");
  ASSERT_EQ(m.pending_entries().size(), 2u);
  EXPECT_EQ(m.pending_entries()[0].value_key, "TELEFON|5321112233");
}

TEST(Masking, NameRules) {
  const std::vector<case_row> rows = {
      // rule 1: role words, several names, category from the role
      {"Davacı: Ahmet YILMAZ ve Elif Şahin", "Davacı: [DAVACI_1] ve [DAVACI_2]"},
      {"Sanık Mehmet Öztürk hakkında", "Sanık [SANIK_1] hakkında"},
      {"Bilirkişi Prof. Dr. Kemal Aydın raporunda", "Bilirkişi Prof. Dr. [BILIRKISI_1] raporunda"},
      {"Av. Zeynep Koç vekili olarak", "Av. [AVUKAT_1] vekili olarak"},
      // rule 2: role word and colon, lower-case name with a known first name
      {"tanıklar: ahmet kara, fatma sarı", "tanıklar: [TANIK_1], [TANIK_2]"},
      // rule 3: "Ad SOYAD"
      {"tutanakta Kerem Can BAŞARAN imzası", "tutanakta [KISI_1] imzası"},
      // rule 4: a known first name followed by capitalised words
      {"toplantıya Hülya Ersoy Tunç katıldı", "toplantıya [KISI_1] katıldı"},
      // rule 5: first name + surname in lower case
      {"dün murat yıldız geldi", "dün [KISI_1] geldi"},
      // rule 6: parents' names
      {"baba adı: HÜSEYİN, anne adı Gülsüm", "baba adı: [KISI_1], anne adı [KISI_2]"},
      // rule 7: lineage
      {"Ramazan ve Havva kızı", "[KISI_1] ve [KISI_2] kızı"},
      {"Hatice'den olma", "[KISI_1]'den olma"},
  };
  for (const auto& row : rows) EXPECT_EQ(masked(row.input), row.expected) << row.input;
}

TEST(Masking, NamesAreNotStreetsOrCourts) {
  // A street named after a person is part of the address, never a person.
  EXPECT_EQ(masked("Mustafa Kemal Mahallesi Karanfil Sokak'ta"), "[ADRES_1]");
  EXPECT_EQ(masked("Ali Rıza Hastanesi acil servisi"), "Ali Rıza Hastanesi acil servisi");
  EXPECT_EQ(masked("İSTANBUL ANADOLU 5. ASLİYE HUKUK MAHKEMESİ"), "İSTANBUL ANADOLU 5. ASLİYE HUKUK MAHKEMESİ");
}

TEST(Masking, DetectedNameIsMaskedEverywhereWithItsEnding) {
  masker m;
  const auto r = m.mask("Davalı Selin Aksoy kira bedelini ödemedi. Selin Aksoy'un itirazı ve SELİN AKSOYUN beyanı");
  EXPECT_EQ(r.text, "Davalı [DAVALI_1] kira bedelini ödemedi. [DAVALI_1]'un itirazı ve [DAVALI_1]'UN beyanı");
  // The person keeps one placeholder under any role.
  EXPECT_EQ(m.mask("Tanık Selin Aksoy").text, "Tanık [DAVALI_1]");
  ASSERT_EQ(m.entries().size(), 1u);
  EXPECT_EQ(m.entries()[0].value_key, "KISI|selin aksoy");
}

TEST(Masking, SetNamesAndSurnameOnly) {
  masker m;
  m.set_names("Hakan Çelik", "Deniz İnşaat");
  EXPECT_EQ(m.mask("Müvekkil HAKAN ÇELİK ile görüştük, Celikin beyanı ve Çelik'e göre").text,
            "Müvekkil [MUVEKKIL_1] ile görüştük, [MUVEKKIL_1]'in beyanı ve [MUVEKKIL_1]'e göre");
  // The surname alone needs its capital: "çelik" the metal stays.
  EXPECT_EQ(m.mask("çelik kapı").text, "çelik kapı");
  EXPECT_EQ(m.mask("Deniz İnşaat'a ihtar").text, "[KARSI_TARAF_1]'a ihtar");
  // Too short names are ignored.
  masker other;
  other.set_names("Al", "");
  EXPECT_TRUE(other.entries().empty());
}

TEST(Masking, ImportedEntriesAndClaims) {
  masker m;
  m.import_entries({{"[KISI_7]", "KISI", 7, "Orhan Veli", "KISI|orhan veli"},
                    {"[TELEFON_3]", "TELEFON", 3, "0532 999 88 77", "TELEFON|5329998877"}});
  EXPECT_TRUE(m.pending_entries().empty());
  EXPECT_EQ(m.mask("Orhan Veli'nin telefonu 05329998877").text, "[KISI_7]'nin telefonu [TELEFON_3]");
  // Counters continue after the imported numbers.
  EXPECT_EQ(m.mask("tel 0530 000 11 22").text, "tel [TELEFON_4]");
  // Another device claimed the number first: the entry is renumbered, the old placeholder still restores.
  m.apply_claims({{"TELEFON|5300001122", "[TELEFON_9]"}});
  EXPECT_TRUE(m.pending_entries().empty());
  EXPECT_EQ(m.mask("tel 0530 000 11 22").text, "tel [TELEFON_9]");
  EXPECT_EQ(m.restore("[TELEFON_4] ve [TELEFON_9]"), "0530 000 11 22 ve 0530 000 11 22");
  EXPECT_EQ(m.mask("tel 0531 000 11 22").text, "tel [TELEFON_10]");
}

TEST(Masking, EmptyAndPlainText) {
  masker m;
  EXPECT_EQ(m.mask("").text, "");
  const auto r = m.mask("Dava dilekçemizin kabulüne karar verilmesini saygıyla arz ederiz.");
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.text, "Dava dilekçemizin kabulüne karar verilmesini saygıyla arz ederiz.");
}

}  // namespace
