#include "doravek/caselaw/decision_fields.hpp"

#include <gtest/gtest.h>

#include "doravek/legislation/statute_ref.hpp"
#include "doravek/caselaw/name_reduction.hpp"

using namespace doravek::caselaw;

namespace {

TEST(CourtKey, NamesToTheKeysSearchesMapTo) {
  const std::pair<const char*, const char*> rows[] = {
      {"Yargıtay", "yargitay"},
      {"YARGITAY", "yargitay"},
      {"Danıştay", "danistay"},
      {"Anayasa Mahkemesi", "aym"},
      {"İstanbul Bölge Adliye Mahkemesi 8. Hukuk Dairesi", "bam"},
      {"Ankara Bölge İdare Mahkemesi", "bam"},
      {"Bakırköy 9. Sulh Ceza Mahkemesi", "yerel"},
      {"İstanbul Anadolu 10. Asliye Ticaret Mahkemesi", "yerel"},
      {"Uyuşmazlık Mahkemesi", "uyusmazlik"},
      {"Avrupa İnsan Hakları Mahkemesi", "aihm"},
      {"Sayıştay", "sayistay"},
      {"Sigorta Tahkim Komisyonu", ""},
  };
  for (const auto& [name, key] : rows) EXPECT_EQ(court_key(name), key) << name;
  for (const char* key : {"bolge_adliye", "asliye_hukuk", "asliye_ceza", "asliye_ticaret", "aile", "is", "ticaret"})
    EXPECT_NE(search_court_key(key), key);
  EXPECT_EQ(search_court_key("bolge_adliye"), "bam");
  EXPECT_EQ(search_court_key("is"), "yerel");
  EXPECT_EQ(search_court_key("yargitay"), "yargitay");
  EXPECT_EQ(court_name("bam"), "İstinaf (BAM)");
}

// Openings and closings of shipped decisions.
const char* const criminal =
    "6. Ceza Dairesi 2013/17331 E. , 2015/41411 K.\n\"İçtihat Metni\"\nTebliğname No : 6 - 2011/319359\n"
    "MAHKEMESİ : Uşak 1. Ağır Ceza Mahkemesi\nTARİHİ : 10/06/2011\nNUMARASI : 2011/79 (E) ve 2011/282 (K)\nSUÇ : Yağma\n"
    "Yerel Mahkemece verilen hüküm temyiz edilmekle; başvurunun nitelik, ceza türü, süresi ve suç tarihine göre dosya görüşüldü:\n"
    "Adli sicil kaydına göre; tekerrüre esas kaydı bulunan sanık hakkında, 5237 sayılı TCK'nın 58/6. maddesi ile uygulama "
    "yapılmaması, karşı temyiz olmadığından bozma nedeni yapılmamış,\n"
    "Bozmayı gerektirmiş, sanık C.. E.. savunmanının temyiz itirazları bu itibarla yerinde görülmüş olduğundan, hükmün "
    "BOZULMASINA, diğer yönleriyle usul ve yasaya uygun bulunan hükmün DÜZELTİLEREK ONANMASINA, 16.06.2015 tarihinde "
    "oybirliğiyle karar verildi.";

const char* const civil =
    "4. Hukuk Dairesi 2023/4984 E. , 2024/1443 K.\n\"İçtihat Metni\"\nMAHKEMESİ :Ticaret Mahkemesi\n"
    "DAVA TARİHİ : 10.07.2020\n"
    "I. DAVA\nDavacılar vekili dava dilekçesinde; davalı şirkete genişletilmiş kasko sigorta poliçesi ile sigortalı otobüsle, "
    "davacı...ın yolcu olarak bulunduğu otomobilin 03.12.2017 tarihinde karıştığı çift taraflı trafik kazasında yaralandığını "
    "ileri sürmüştür.\nTBK m. 49/1 ve KTK m. 85 uyarınca sorumluluk doğar; TBK m. 49/1 tekrar anılır.\n"
    "VI. KARAR\nİtiraz Hakem Heyeti kararının BOZULMASINA,\nDosyanın mahkemeye gönderilmesine,\n"
    "12.02.2024 tarihinde oy çokluğuyla karar verildi.";

TEST(DecisionFields, ReadFromRealJudgments) {
  const auto c = read_decision_fields({"Yargıtay", "6. Ceza Dairesi", "2013/17331", "2015/41411", "", criminal});
  EXPECT_EQ(c.court, "yargitay");
  EXPECT_EQ(c.case_number, "E. 2013/17331, K. 2015/41411");
  EXPECT_EQ(c.case_date, "2015-06-16");  // from the closing sentence
  EXPECT_EQ(c.title, "Yağma");
  EXPECT_EQ(c.category, "ceza");
  EXPECT_EQ(c.outcome, "duzeltilerek_onama");
  EXPECT_TRUE(c.outcome_classified);

  const auto h = read_decision_fields({"Yargıtay", "4. Hukuk Dairesi", "", "", "2024-02-12", civil});
  EXPECT_EQ(h.case_number, "E. 2023/4984, K. 2024/1443");  // from the first line
  EXPECT_EQ(h.case_date, "2024-02-12");
  EXPECT_EQ(h.outcome, "bozma");
  EXPECT_EQ(h.category, "tazminat");
  // The formula that opens the claim is left out of the subject.
  EXPECT_TRUE(h.title.starts_with("davalı şirkete genişletilmiş kasko sigorta poliçesi")) << h.title;
  EXPECT_LE(h.title.size(), 140u);
  EXPECT_NE(h.title.back(), ' ');
  EXPECT_EQ(h.cited_laws, (std::vector<std::string>{"TBK m. 49/1", "KTK m. 85"}));
  for (const auto& label : h.cited_laws) EXPECT_TRUE(doravek::legislation::parse_statute_ref(label).has_value()) << label;
}

TEST(DecisionFields, UnreadableDatesAndTitlesStayEmpty) {
  const auto f = read_decision_fields({"Yargıtay", "4. Ceza Dairesi", "2015/1", "2015/2", "", "Kısa metin.\n15/12//2015 tarihinde oybirliğiyle karar verildi."});
  EXPECT_FALSE(f.case_date.has_value());
  EXPECT_TRUE(f.outcome.empty());
  EXPECT_FALSE(f.outcome_classified);
}

// Openings and passages of shipped decisions whose publisher left private persons' names in.
TEST(NameReduction, PrivatePersonsToInitialsCompaniesAndCourtsStay) {
  struct row {
    const char* text;
    const char* reduced;
  };
  const row rows[] = {
      {"DAVACILAR : 1-Evren Hazar'a vesayeten 2-Özgü Sera Hazar 3-Eren Güney Hazar'a velayeten kendi adına asaleten",
       "DAVACILAR : 1-E. H.'a vesayeten 2-Ö. S. H. 3-E. G. H.'a velayeten kendi adına asaleten"},
      // Later in the same judgment: the family name found in the opening marks the relative too.
      {"DAVACILAR : 1-Evren Hazar'a vesayeten\n100.000,00 TL, davacı Özgü Sera Hazar için 50.000,00 TL manevi tazminat",
       "DAVACILAR : 1-E. H.'a vesayeten\n100.000,00 TL, davacı Ö. S. H. için 50.000,00 TL manevi tazminat"},
      {"davacı Seçil Deniz için 30.000,00 TL maddi tazminatın", "davacı S. D. için 30.000,00 TL maddi tazminatın"},
      {"davacılar vekili ve davalı Metro Turizm Seyahat Org. ve Tic. A.Ş. vekili tarafından",
       "davacılar vekili ve davalı Metro Turizm Seyahat Org. ve Tic. A.Ş. vekili tarafından"},
      {"davalı Ergo Sigorta A.Ş. vekili ve Anadolu Anonim Sigorta A.Ş. vekili",
       "davalı Ergo Sigorta A.Ş. vekili ve Anadolu Anonim Sigorta A.Ş. vekili"},
      {"MAHKEMESİ : Uşak 1. Ağır Ceza Mahkemesi", "MAHKEMESİ : Uşak 1. Ağır Ceza Mahkemesi"},
      // A name the masking finds is kept where it names an institution or a formula, and a lower-case
      // occurrence is never rewritten.
      {"sürücü Mehmet Atasoy'un kullandığı araç Eskişehir Yunus Emre Devlet Hastanesine götürülmüş, ferdi kaza sigortası",
       "sürücü M. A.'un kullandığı araç Eskişehir Yunus Emre Devlet Hastanesine götürülmüş, ferdi kaza sigortası"},
      {"dosyanın Yargıtay Cumhuriyet Başsavcılığına İADESİNE, asıl davanın kısmen kabulüne",
       "dosyanın Yargıtay Cumhuriyet Başsavcılığına İADESİNE, asıl davanın kısmen kabulüne"},
      {"sanık H.. K..'in temyiz nedenleri", "sanık H.. K..'in temyiz nedenleri"},
  };
  for (const auto& r : rows) {
    const auto out = reduce_private_names(r.text);
    EXPECT_EQ(out.text, r.reduced) << r.text;
  }
  EXPECT_EQ(reduce_private_names(rows[0].text).names, 3);
  EXPECT_EQ(initials("Evren Hazar"), "E. H.");
  EXPECT_EQ(initials("İsmail Çelik'e"), "İ. Ç.");
}

}  // namespace
