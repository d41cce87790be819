#include "doravek/caselaw/outcome.hpp"

#include <gtest/gtest.h>

using namespace doravek::caselaw;

namespace {

TEST(OutcomeClass, EveryKeyClassifiesToItselfWithItsLabelAndTone) {
  struct row {
    const char* key;
    const char* label;
    outcome_tone tone;
  };
  const row rows[] = {
      {"istinaf_kabul_kaldirma", "İstinaf Kabul / Kaldırma", outcome_tone::success},
      {"istinaf_red", "İstinaf Red", outcome_tone::danger},
      {"istinaf_kabul", "İstinaf Kabul", outcome_tone::success},
      {"istinaf_onama", "İstinaf Onama", outcome_tone::info},
      {"istinaf_bozma", "İstinaf Bozma", outcome_tone::danger},
      {"duzeltilerek_onama", "Düzeltilerek Onama", outcome_tone::info},
      {"kismen_bozma", "Kısmen Bozma", outcome_tone::danger},
      {"kismen_onama", "Kısmen Onama", outcome_tone::info},
      {"kismen_kabul", "Kısmen Kabul", outcome_tone::success},
      {"kismen_red", "Kısmen Red", outcome_tone::danger},
      {"usulden_red", "Usulden Red", outcome_tone::danger},
      {"kaldirma", "Kaldırma", outcome_tone::danger},
      {"duzeltme", "Düzeltme", outcome_tone::neutral},
      {"iade", "İade", outcome_tone::neutral},
      {"geri_cevirme", "Geri Çevirme", outcome_tone::neutral},
      {"gonderme", "Gönderme", outcome_tone::neutral},
      {"tevdi", "Tevdi", outcome_tone::neutral},
      {"gorevsizlik", "Görevsizlik", outcome_tone::neutral},
      {"yargi_yeri", "Yargı Yeri Belirleme", outcome_tone::neutral},
      {"birlestirme", "Birleştirme", outcome_tone::neutral},
      {"bozma", "Bozma", outcome_tone::danger},
      {"onama", "Onama", outcome_tone::info},
      {"kabul", "Kabul", outcome_tone::success},
      {"red", "Red", outcome_tone::danger},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(classify_outcome(r.key), r.key);
    EXPECT_EQ(outcome_label(r.key), r.label) << r.key;
    EXPECT_EQ(outcome_tone_of(r.key), r.tone) << r.key;
  }
}

TEST(OutcomeClass, ShortTextsByTheOrderedRules) {
  const std::pair<const char*, const char*> rows[] = {
      {"İstinaf başvurusunun kabulü ile kararın kaldırılması", "istinaf_kabul_kaldirma"},
      {"İSTİNAF BAŞVURUSUNUN ESASTAN REDDİ", "istinaf_red"},
      {"Düzeltilerek Onama", "duzeltilerek_onama"},
      {"Kısmen Kabul", "kismen_kabul"},
      {"Başvurunun Kısmen Kabulü - İtirazın Kısmen Kabulü", "kismen_kabul"},
      {"kısmen bozma, kısmen onama", "kismen_bozma"},
      {"Usulden Red", "usulden_red"},
      {"Geri çevirme", "geri_cevirme"},
      {"Yargı yeri belirlenmesi", "yargi_yeri"},
      {"Bozma", "bozma"},
      {"ONAMA", "onama"},
      {"Davanın reddi", "red"},
      {"Düşme", ""},
      {"", ""},
  };
  for (const auto& [text, key] : rows) EXPECT_EQ(classify_outcome(text), key) << text;
}

TEST(OutcomeClass, UnknownTextsAreShownWithACapital) {
  EXPECT_EQ(outcome_label("düşme"), "Düşme");
  EXPECT_EQ(outcome_label("ıslah"), "Islah");
  EXPECT_EQ(outcome_label(""), "");
}

// Dispositions as the published judgments write them (from the shipped decisions): the words of the
// whole judgment mislead the short-text rules, the first decisive phrase of the disposition does not.
TEST(DispositionPhrase, RealJudgments) {
  const std::pair<const char*, const char*> rows[] = {
      {"VI. KARAR\nAçıklanan sebeplerle;\nDavalı ... vekilinin ve davalı ...Ş. vekilinin yerinde görülmeyen tüm temyiz "
       "itirazlarının reddi ile usul ve kanuna uygun olan kararın ONANMASINA,\nAşağıda yazılı temyiz harcının temyiz eden "
       "davalılar ... ve ... Mağazaları A.Ş.'ye yükletilmesine,\nDosyanın mahkemesine gönderilmesine,",
       "onama"},
      {"VI. KARAR\n3. Değerlendirme bölümünün (2.a) ve (2.b) numaralı bendinde açıklanan sebeplerle davacı... vekilinin, "
       "(3) numaralı bendinde açıklanan sebeplerle davalı vekilinin temyiz itirazlarının kabulü ile temyiz olunan İtiraz "
       "Hakem Heyeti kararının BOZULMASINA,\nPeşin alınan temyiz harcının istek hâlinde davacılara ve davalıya iadesine,\n"
       "Dosyanın mahkemeye gönderilmesine,\n12.02.2024 tarihinde oy çokluğuyla karar verildi.",
       "bozma"},
      {"Anlaşıldığından sanık H.. K..'in temyiz nedenleri yerinde bulunmakla, 5237 sayılı TCK'nın 64 ve 5271 sayılı "
       "CMK'nın 223/8. maddeleri uyarınca KAMU DAVASININ/DAVALARININ DÜŞMESİNE, 21/12/ 2015 tarihinde oybirliğiyle karar verildi.",
       "düşme"},
      {"Bozmayı gerektirmiş, sanık C.. E.. savunmanının temyiz itirazları bu itibarla yerinde görülmüş olduğundan, hükmün "
       "açıklanan nedenle isteme aykırı olarak BOZULMASINA, bozma nedeni yeniden yargılama yapılmasını gerektirmediğinden, "
       "5320 sayılı Kanunun 8/1. maddesi aracılığıyla, CMUK'nın 322.maddesinin verdiği yetkiye dayanılarak, hüküm fıkrasından "
       "bölümün çıkartılması suretiyle, diğer yönleriyle usul ve yasaya uygun bulunan hükmün DÜZELTİLEREK ONANMASINA, "
       "16.06.2015 tarihinde oybirliğiyle karar verildi.",
       "düzeltilerek onama"},
      {"temyiz edilen kararın açıklanan noktası tebliğnameye kısmen uygun olarak, hükümde TCK’nın 53. maddesinin "
       "uygulanmasına ilişkin kısımdan (b) ibaresinin çıkartılarak DÜZELTİLMEK ve başkaca yönleri Kanuna uygun bulunan "
       "hüküm, bu bağlamda ONANMAK suretiyle 16.12.2015 tarihinde oybirliğiyle karar verildi.",
       "düzeltilerek onama"},
      {"VI. KARAR\n1. Değerlendirme bölümünün (1) numaralı bendinde açıklanan nedenle birleşen davada davalılar ... ve ... "
       "vekilinin temyiz dilekçesinin miktardan REDDİNE,\n2. ... diğer temyiz itirazlarının REDDİNE,\n3. ... davacı vekilinin "
       "temyiz itirazlarının kabulü ile temyiz olunan, İlk Derece Mahkemesi kararına karşı istinaf başvurusunun esastan "
       "reddine ilişkin Bölge Adliye Mahkemesi kararının ORTADAN KALDIRILMASINA,\n4. İlk Derece Mahkemesi kararının "
       "BOZULMASINA,\nPeşin alınan temyiz harcının istek hâlinde ... iadesine,",
       "bozma"},
      {"Peşin alınan harcın istek hâlinde iadesine,\nDosyanın mahkemesine gönderilmesine,", ""},
  };
  for (const auto& [judgment, phrase] : rows) {
    EXPECT_EQ(disposition_phrase(judgment), phrase) << judgment;
  }
  EXPECT_EQ(classify_outcome(disposition_phrase(rows[3].first)), "duzeltilerek_onama");
  EXPECT_EQ(classify_outcome(disposition_phrase(rows[1].first)), "bozma");
}

}  // namespace
