// What a lawyer's own documents put in front of the masker: petition headers with the party's
// address below or beside the name, telephone and birth-date forms, names introduced by the
// relations a petition names people by, a family that shares a surname; and the legal and place
// names that must reach the model as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doravek/masking/masking.hpp"
#include "mask_table.hpp"

namespace {

using doravek::masking::masker;
using doravek::masking::testing::case_row;
using doravek::masking::testing::masked;

void expect_rows(const std::vector<case_row>& rows) {
  for (const auto& row : rows) EXPECT_EQ(masked(row.input), row.expected) << row.input;
}

TEST(PetitionLayouts, PartyLineFollowedByItsAddress) {
  // The name near "Mah."/"Cad." on the next line, or after a label or a comma, is no street name.
  expect_rows({
      {"DAVALI : Mehmet YILMAZ\nADRES : Atatürk Mah. Cumhuriyet Cad. No:5 Kadıköy/İSTANBUL",
       "DAVALI : [DAVALI_1]\nADRES : [ADRES_1]"},
      {"DAVACI : YASEMİN ORHUNBİLGE\nADRES : Liman Mah. Akdeniz Bulvarı No:12 Konyaaltı/ANTALYA",
       "DAVACI : [DAVACI_1]\nADRES : [ADRES_1]"},
      {"Davalı: Kerem Boztepe\nAdres: Mithatpaşa Cad. No:7 D:12 Çankaya/Ankara", "Davalı: [DAVALI_1]\nAdres: [ADRES_1]"},
      {"DAVALI:Tarkan SÖĞÜTLÜ\nADRES:Gürsu Mah. 302. Sok. No:4 Konyaaltı/ANTALYA", "DAVALI:[DAVALI_1]\nADRES:[ADRES_1]"},
      {"DAVALI         :Metin Gürbüzer\nADRES          :Vişnelik Mah. Yunus Emre Cad. No:6 Odunpazarı/ESKİŞEHİR",
       "DAVALI         :[DAVALI_1]\nADRES          :[ADRES_1]"},
      {"DAVACI          : Sinan Gökalp\n                  Osmanağa Mah. Söğütlüçeşme Cad. No:52 Kadıköy/İSTANBUL",
       "DAVACI          : [DAVACI_1]\n                  [ADRES_1]"},
      // The address on the same line, after a comma.
      {"Davalı : Umut Akdoğan, Mimar Sinan Mah. Lale Sok. No:3 Keçiören/Ankara", "Davalı : [DAVALI_1], [ADRES_1]"},
      {"KİRACI : Sevda Ertunalı, Yenişehir Mah. Cumhuriyet Cad. No:9 İzmit/KOCAELİ", "KİRACI : [DAVALI_1], [ADRES_1]"},
      // Inside the address phrase itself, a person's name is still the street's.
      {"Gazi Osman Paşa Mah. 12. Sok. No:4 Kartal", "[ADRES_1]"},
      {"Adnan Menderes Bulvarı No:12 Karşıyaka", "[ADRES_1]"},
  });
}

TEST(PetitionLayouts, LandlineNumbers) {
  masker m;
  // Four ways of writing one number: one placeholder.
  EXPECT_EQ(m.mask("ev (0216) 555 12 34, iş 0 (216) 555 12 34, 0216 555 12 34 ve +90 (216) 555 12 34").text,
            "ev [TELEFON_1], iş [TELEFON_1], [TELEFON_1] ve [TELEFON_1]");
  expect_rows({
      {"faks (0212) 296 45 11 numaralı", "faks [TELEFON_1] numaralı"},
      {"Tel: (0312)418 77 66", "Tel: [TELEFON_1]"},
      {"cep (0532) 111 22 33", "cep [TELEFON_1]"},
      {"0 (232) 333 21 09 nolu hat", "[TELEFON_1] nolu hat"},
      // Look-alikes: a case number, an amount, a tax number.
      {"(2021/345) sayılı dosya", "([DOSYA_NO_1]) sayılı dosya"},
      {"bedel (1.234,56 TL) olarak", "bedel (1.234,56 TL) olarak"},
      {"VKN: 2165551234", "VKN: [VERGI_NO_1]"},
      {"(0216) numaralı santral", "(0216) numaralı santral"},
  });
}

TEST(PetitionLayouts, BirthDates) {
  masker m;
  // One date however written: one placeholder.
  EXPECT_EQ(m.mask("12.03.1969 doğumlu; D.T.: 12-03-1969; 12 Mart 1969 doğumludur; doğum tarihi 12/3/1969").text,
            "[DOGUM_TARIHI_1] doğumlu; D.T.: [DOGUM_TARIHI_1]; [DOGUM_TARIHI_1] doğumludur; doğum tarihi [DOGUM_TARIHI_1]");
  expect_rows({
      {"Ben 12/03/1969 doğumluyum.", "Ben [DOGUM_TARIHI_1] doğumluyum."},
      {"oğlu (03-07-2012 doğumlu) ile", "oğlu ([DOGUM_TARIHI_1] doğumlu) ile"},
      {"Muris (7 Temmuz 1941 doğumlu) vefat", "Muris ([DOGUM_TARIHI_1] doğumlu) vefat"},
      {"Davalının doğum tarihi 21 Ekim 1980 olup", "Davalının doğum tarihi [DOGUM_TARIHI_1] olup"},
      {"D.T. 15/04/1968", "D.T. [DOGUM_TARIHI_1]"},
      {"D.T.           : 18/02/1990", "D.T.           : [DOGUM_TARIHI_1]"},
      {"Kızı 1972 doğumludur.", "Kızı [DOGUM_TARIHI_1] doğumludur."},
      // Event dates stay.
      {"15.03.2023 tarihinde tebliğ", "15.03.2023 tarihinde tebliğ"},
      {"12 Mart 2023 tarihli duruşma", "12 Mart 2023 tarihli duruşma"},
      {"14-09-2015 tarihli sözleşme", "14-09-2015 tarihli sözleşme"},
      {"vefat tarihi olan 2 Ocak 2024 itibarıyla", "vefat tarihi olan 2 Ocak 2024 itibarıyla"},
  });
}

TEST(PetitionLayouts, NamesAfterRoleWords) {
  // Given names that are everyday words too and surnames off the lists: only the role word tells
  // that a person follows. Role words with their case endings; names with theirs.
  expect_rows({
      {"kiraya veren Saadet Çınarlı ile", "kiraya veren [DAVACI_1] ile"},
      {"kiracının Ezgi Kahramanlar olduğu", "kiracının [DAVALI_1] olduğu"},
      {"kefil Saadet Çınarlı'nın imzası", "kefil [DAVALI_1]'nın imzası"},
      {"hesap sahibi Ezgi Kahramanlar adına", "hesap sahibi [KISI_1] adına"},
      {"Küçüğün velisi Saadet Çınarlı", "Küçüğün velisi [KISI_1]"},
      {"vasisi Ezgi Kahramanlar", "vasisi [KISI_1]"},
      {"Eşim Saadet Çınarlı ile", "Eşim [KISI_1] ile"},
      {"eşinin Saadet Çınarlı olduğu", "eşinin [KISI_1] olduğu"},
      {"annesi Saadet Çınarlı ve babası Rıfat Çınarlı", "annesi [KISI_1] ve babası [KISI_2]"},
      {"oğlu Ezgi Kahramanlar", "oğlu [KISI_1]"},
      {"kızı Saadet Çınarlı'ya", "kızı [KISI_1]'ya"},
      {"müşteki Saadet Çınarlı", "müşteki [DAVACI_1]"},
      {"şikâyetçi Ezgi Kahramanlar", "şikâyetçi [DAVACI_1]"},
      {"mağdurun Saadet Çınarlı olduğu", "mağdurun [MAGDUR_1] olduğu"},
      {"tanıklardan Ezgi Kahramanlar", "tanıklardan [TANIK_1]"},
      {"bilirkişi Saadet Çınarlı raporunda", "bilirkişi [BILIRKISI_1] raporunda"},
      {"sanık müdafii Ezgi Kahramanlar", "sanık müdafii [AVUKAT_1]"},
      {"müvekkilimiz Saadet Çınarlı'nın", "müvekkilimiz [MUVEKKIL_1]'nın"},
      {"muris Ezgi Kahramanlar'ın terekesi", "muris [KISI_1]'ın terekesi"},
      // Words that start like a role word, and role words before no name.
      {"eşit işe eşit ücret", "eşit işe eşit ücret"},
      {"Kızılay Meydanı önünde", "Kızılay Meydanı önünde"},
      {"Davalı Şirket Yetkilisi geldi", "Davalı Şirket Yetkilisi geldi"},
      {"Davacı Banka adına", "Davacı Banka adına"},
      {"Davacı Vakıf Yönetimi", "Davacı Vakıf Yönetimi"},
      {"davalı Seçkin Gıda'nın borcu", "davalı Seçkin Gıda'nın borcu"},
      {"Müvekkil Şirket Temsilcisi", "Müvekkil Şirket Temsilcisi"},
  });
}

TEST(PetitionLayouts, SurnameAgainWithAnotherGivenName) {
  masker parties;
  parties.set_names("Deniz Aksoy", "");
  EXPECT_EQ(parties.mask("Deniz Aksoy ile eşi Umut Aksoy geldi; Umut Aksoy'un beyanı, Aksoy'un itirazı, Sayın Aksoy").text,
            "[MUVEKKIL_1] ile eşi [KISI_1] geldi; [KISI_1]'un beyanı, [MUVEKKIL_1]'un itirazı, Sayın [MUVEKKIL_1]");
  EXPECT_EQ(parties.mask("DAVALI : UMUT AKSOY").text, "DAVALI : [KISI_1]");
  EXPECT_EQ(parties.restore("[KISI_1] ve [MUVEKKIL_1]"), "Umut Aksoy ve Deniz Aksoy");

  // A detected name's surname after given names that are everyday words ("toprak", "ege").
  masker detected;
  EXPECT_EQ(detected.mask("Davalı Selin Karadere kira ödemedi. Toprak Karadere ve Ege Karadere tanıktır, Toprak "
                          "Karaderenin beyanı alındı.")
                .text,
            "Davalı [DAVALI_1] kira ödemedi. [KISI_1] ve [KISI_2] tanıktır, [KISI_1]'nin beyanı alındı.");
  // Not before a legal word, nor inside the name of a building.
  EXPECT_EQ(masked("Davalı Selin Karadere kira ödemedi. Sayın Karadere, Yeni Karadere Apartmanı'nda oturur."),
            "Davalı [DAVALI_1] kira ödemedi. Sayın Karadere, Yeni Karadere Apartmanı'nda oturur.");
}

TEST(PetitionLayouts, PlacesNamedAfterPeopleStay) {
  const std::vector<const char*> kept = {
      "Yavuz Sultan Selim Köprüsü çıkışında",
      "Adnan Menderes Havalimanı'na gidiyordu",
      "Atatürk Havalimanı yönünden",
      "Kanuni Sultan Süleyman Eğitim ve Araştırma Hastanesi'ne kaldırıldı",
      "Mimar Sinan Güzel Sanatlar Üniversitesi öğrencisi",
      "Fatih Sultan Mehmet Köprüsünden geçerken",
      "Ali Sami Yen Stadyumu önünde",
      "Gazi Mustafa Kemal Lisesi karşısında",
      "Süleyman Demirel Üniversitesi hastanesinde",
      "Atatürk Kültür Merkezi karşısında",
  };
  for (const char* text : kept) EXPECT_EQ(masked(text), text);
  // A person stays a person beside them.
  EXPECT_EQ(masked("Sürücü Gökhan Ataseven, Yavuz Sultan Selim Köprüsü çıkışında"),
            "Sürücü [KISI_1], Yavuz Sultan Selim Köprüsü çıkışında");
}

TEST(PetitionLayouts, CourtsAndChambersStay) {
  const std::vector<const char*> kept = {
      "Yargıtay HGK kararı",     "Yargıtay HGK'nın görüşü", "Yargıtay 9. HD kararı", "Yargıtay 9 HD kararı",
      "Yargıtay 9.HD kararı",    "Yargıtay 2. CD",          "Yargıtay 12. CD.",      "Yargıtay CGK ile",
      "Danıştay İDDK kararı",    "Danıştay VDDK",           "YİBK ile",              "İstanbul BAM 9. HD",
      "Ankara BAM 23. HD.",      "İzmir BAM 11. HD önünde", "Yargıtay 3 HD. de",
  };
  for (const char* text : kept) EXPECT_EQ(masked(text), text);
}

}  // namespace
