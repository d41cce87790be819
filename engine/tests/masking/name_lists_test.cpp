// The name lists at work on sentences of Turkish petitions and records: people whom only a fuller
// list knows are masked, and the words of courts, headings, places and streets that look like
// given names stay as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doravek/masking/masking.hpp"
#include "mask_table.hpp"

namespace {

using doravek::masking::testing::case_row;
using doravek::masking::testing::masked;

TEST(NameLists, PeopleOnlyAFullListKnowsAreMasked) {
  const std::vector<case_row> rows = {
      // given names of the lexicon, each with a surname no rule could tell by itself
      {"Tanık beyanında olay günü Rüveyda Akgündüz ile birlikte olduğunu söyledi.",
       "Tanık beyanında olay günü [KISI_1] ile birlikte olduğunu söyledi."},
      {"Davalı şirket yetkilisi Halenur Esener duruşmaya katılmadı.",
       "Davalı şirket yetkilisi [KISI_1] duruşmaya katılmadı."},
      {"Sözleşmeyi Resulhan Kızıltepe imzalamıştır.", "Sözleşmeyi [KISI_1] imzalamıştır."},
      // a compound given name (gül + feda)
      {"Keşide eden Gülfeda Akboy çeki imzalamıştır.", "Keşide eden [KISI_1] çeki imzalamıştır."},
      // after a role word the name needs a known first name or surname: Cengizhan, Erbilek
      {"Sanık Cengizhan Erbilek hakkında hüküm kuruldu.", "Sanık [SANIK_1] hakkında hüküm kuruldu."},
      // a surname that is also a province still closes a first name + surname pair
      {"Hakan Bingöl davacının komşusudur.", "[KISI_1] davacının komşusudur."},
      // written in lower case, only a known first name + known surname is a name
      {"tutanakta mehmet öktürk imzası bulunmaktadır.", "tutanakta [KISI_1] imzası bulunmaktadır."},
      {"görüşmeye ayşe bayraktaroğlu da katıldı.", "görüşmeye [KISI_1] da katıldı."},
  };
  for (const auto& row : rows) EXPECT_EQ(masked(row.input), row.expected) << row.input;
}

TEST(NameLists, CourtsHeadingsAndPlacesAreNotPeople) {
  const char* unchanged[] = {
      "Yargıtay 3. Hukuk Dairesi kararı emsal niteliktedir.",
      "Davacı vekili dilekçesinde Mahkeme kararının bozulmasını talep etmiştir.",
      "Bilirkişi Raporu, İcmal Tablosu ve Ölçüm Sonuçları dosyaya sunulmuştur.",
      "Ankara Cumhuriyet Başsavcılığı soruşturma başlatmıştır.",
      "Kadıköy İcra Müdürlüğü dosyası incelenmiştir.",
      "İzmir Bölge Adliye Mahkemesi istinaf başvurusunu reddetmiştir.",
      // a province that is also a given name and surname, as the court's seat
      "Aydın 2. Asliye Hukuk Mahkemesi kararını verdi.",
      // title-case headings opened by words that are also given names
      "Adil Yargılanma Hakkı ihlal edilmiştir.",
      "Temel Hak ve Özgürlükler güvence altındadır.",
      "Yurt Dışı Çıkış Yasağı kaldırılmalıdır.",
      "Kurtuluş Savaşı sonrası tapu kayıtları.",
      "Çevik Kuvvet ekipleri olay yerine geldi.",
      // regions and districts
      "Doğu Anadolu bölgesindeki taşınmaz.",
      "Kartal Yakacık mevkiindeki taşınmaz.",
      // "boru" folds like the given name Börü
      "Boru Hattı projesi kamulaştırma kararına konu olmuştur.",
      // a petition's body in which given names occur only as everyday words
      "Davalı, umut verici açıklamalarına rağmen son altı aylık kira bedelini ödememiştir. Yerel "
      "mahkemenin gerekçesinde deniz kenarındaki taşınmazın değeri bilirkişi raporuyla belirlenmiş, "
      "huzurdaki dava adil yargılanma hakkı çerçevesinde değerlendirilmelidir. Barış içinde çözüm "
      "aranmış, ancak arabuluculuk görüşmesi sonuçsuz kalmıştır.",
  };
  for (const char* text : unchanged) EXPECT_EQ(masked(text), text);
}

TEST(NameLists, TitlesAndStreetsStayOutOfTheName) {
  const std::vector<case_row> rows = {
      // the office before the name is not part of it
      {"Muhtar Ahmet Kaya köy kayıtlarını sundu.", "Muhtar [KISI_1] köy kayıtlarını sundu."},
      // a street named after a person is the address, not a person
      {"Fevzi Çakmak Cad. No:12 adresinde ikamet etmektedir.", "[ADRES_1] adresinde ikamet etmektedir."},
  };
  for (const auto& row : rows) EXPECT_EQ(masked(row.input), row.expected) << row.input;
}

}  // namespace
