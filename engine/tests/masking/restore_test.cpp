#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doravek/masking/masking.hpp"

namespace {

using doravek::masking::harmonize_ending;
using doravek::masking::masker;
using nlohmann::json;

masker with_entries() {
  masker m;
  m.import_entries({{"[MUVEKKIL_1]", "MUVEKKIL", 1, "Ahmet Yılmaz", "KISI|ahmet yilmaz"},
                    {"[KARSI_TARAF_1]", "KARSI_TARAF", 1, "Ayşe Demir", "KISI|ayse demir"},
                    {"[TCKN_1]", "TCKN", 1, "10000000146", "TCKN|10000000146"},
                    {"[E_POSTA_1]", "E_POSTA", 1, "a@b.com", "E_POSTA|a@b.com"},
                    {"[IP_1]", "IP", 1, "10.0.0.12", "IP|10.0.0.12"}});
  return m;
}

TEST(Restore, ToleratesWhatModelsWrite) {
  const masker m = with_entries();
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"[MUVEKKIL_1] geldi", "Ahmet Yılmaz geldi"},
      {"[muvekkil 1] geldi", "Ahmet Yılmaz geldi"},
      {"[ MÜVEKKİL-1 ] geldi", "Ahmet Yılmaz geldi"},
      {"MUVEKKIL_1 geldi", "Ahmet Yılmaz geldi"},
      {"[KARSITARAF_1] ile", "Ayşe Demir ile"},
      {"[EPOSTA_1] yaz", "a@b.com yaz"},
      {"[MUVEKKIL_1]'in", "Ahmet Yılmaz'ın"},
      {"[MUVEKKIL_1]in", "Ahmet Yılmaz'ın"},
      {"MUVEKKIL_1’e", "Ahmet Yılmaz’a"},
      {"[KARSI_TARAF_1]'ın", "Ayşe Demir'in"},
      {"[TCKN_1]'li", "10000000146'li"},  // not a person: ending as written
      // A two-letter category.
      {"[IP_1] ve IP_1 adresi", "10.0.0.12 ve 10.0.0.12 adresi"},
      // Unknown placeholders and categories stay as written.
      {"[MUVEKKIL_2] ve [BILINMEZ_1]", "[MUVEKKIL_2] ve [BILINMEZ_1]"},
      {"DOSYA_ADI_1 ve [X_1]", "DOSYA_ADI_1 ve [X_1]"},
      // A bare name with a long number is no placeholder (read without overflowing the number).
      {"MUVEKKIL_53210004412 geldi", "MUVEKKIL_53210004412 geldi"},
      {"köşeli parantez yok", "köşeli parantez yok"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(m.restore(in), out) << in;
}

TEST(Restore, HarmonyOfEachEndingKind) {
  struct row {
    const char* name;
    const char* ending;
    const char* expected;
  };
  // Names ending in each vowel class and in consonants, soft and hard.
  const std::vector<row> rows = {
      // genitive
      {"Ayşe", "in", "nin"}, {"Kaya", "in", "nın"}, {"Örs Öztürk", "ın", "ün"}, {"Ufuk Tuncu", "in", "nun"},
      {"Ahmet Kurt", "in", "un"}, {"Gül", "in", "ün"},
      // dative
      {"Ayşe", "a", "ye"}, {"Kaya", "e", "ya"}, {"Murat", "e", "a"}, {"Emel", "a", "e"},
      // accusative
      {"Ayşe", "ı", "yi"}, {"Ömür", "i", "ü"}, {"Tuna", "i", "yı"}, {"Doğru", "i", "yu"},
      // locative and ablative: d after soft, t after hard consonants
      {"Kemal", "te", "da"}, {"Serap", "de", "ta"}, {"Ayşe", "ta", "de"}, {"Çiftçi", "dan", "den"},
      {"Serap", "dan", "tan"}, {"Can Koç", "den", "tan"},
      // instrumental
      {"Kaya", "le", "yla"}, {"Selin", "la", "le"}, {"Bülbül", "la", "le"},
      // plural
      {"Yılmaz", "ler", "lar"}, {"Demir", "lar", "ler"},
      // capitals stay capitals, other endings unchanged
      {"Ayşe", "IN", "NİN"}, {"Kaya", "DE", "DA"}, {"Kaya", "cığım", "cığım"}, {"Kaya", "ymış", "ymış"},
  };
  for (const auto& r : rows) EXPECT_EQ(harmonize_ending(r.name, r.ending), r.expected) << r.name << " + " << r.ending;
}

TEST(Restore, DeepRestoreOfNestedValues) {
  const masker m = with_entries();
  const json in = {{"baslik", "[MUVEKKIL_1] dosyası"},
                   {"liste", {"[TCKN_1]", 3, nullptr, {{"[KARSI_TARAF_1]", "[KARSI_TARAF_1]'a"}}}},
                   {"sayi", 7}};
  const json out = m.restore_deep(in);
  EXPECT_EQ(out["baslik"], "Ahmet Yılmaz dosyası");
  EXPECT_EQ(out["liste"][0], "10000000146");
  EXPECT_EQ(out["liste"][1], 3);
  // Keys are not restored, values are.
  EXPECT_EQ(out["liste"][3]["[KARSI_TARAF_1]"], "Ayşe Demir'e");
  EXPECT_EQ(out["sayi"], 7);
}

TEST(Restore, RoundTripOfAPetition) {
  const std::string petition =
      "İSTANBUL ANADOLU 5. ASLİYE HUKUK MAHKEMESİ'NE\n"
      "DOSYA NO: 2023/145 Esas\n"
      "DAVACI: Ahmet YILMAZ (T.C. Kimlik No: 12345678901)\n"
      "ADRES: Atatürk Mah. Cumhuriyet Cad. No:12 D:5 Kadıköy/İSTANBUL\n"
      "VEKİLİ: Av. Mehmet Kaya, İstanbul Barosu Sicil No: 45678\n"
      "DAVALI: Ayşe Demir\n"
      "KONU: Kira alacağının tahsili talebidir.\n"
      "AÇIKLAMALAR:\n"
      "1- Davalı Ayşe Demir'in 01.02.1980 doğumlu olduğu, telefonu 0532 123 45 67, e-posta "
      "ayse.demir@ornek.com.tr olduğu bilinmektedir.\n"
      "2- Kira bedeli TR33 0006 1005 1978 6457 8413 26 hesabına ödenecekti. Yargıtay 3. HD 2019/1234 E. "
      "sayılı kararı emsaldir.\n"
      "3- Araç plakası 34 ABC 123 olup tanık Zeynep Arslan bunu doğrulamıştır. Baba adı: HASAN.\n"
      "4- Taşınmaz 123 ada 45 parsel olup vergi no: 1234567890 olan şirkete kiralanmıştır.\n"
      "SONUÇ VE İSTEM: Davanın kabulüne karar verilmesini saygıyla arz ederiz. Davacı Vekili Av. Mehmet Kaya\n";
  masker m;
  const auto r = m.mask(petition);
  for (const char* secret : {"YILMAZ", "12345678901", "Atatürk Mah", "45678", "Ayşe Demir", "01.02.1980",
                             "0532", "ornek.com", "TR33", "2019/1234", "34 ABC", "Zeynep", "HASAN", "123 ada",
                             "1234567890", "Mehmet Kaya"})
    EXPECT_EQ(r.text.find(secret), std::string::npos) << secret << "\n" << r.text;
  EXPECT_EQ(m.restore(r.text), petition);
}

}  // namespace
