/*
 * Tests satirlara_ayir, which splits petition text into lines and gives each a kind (court
 * heading, label, identity, section, item, body, signature, blank) from its own text and from
 * state carried over from earlier lines. Each result keeps the raw text in ham, the kind in tur
 * and, for labels, etiket_sonu, the UTF-16 offset just past the colon. satir_turu_adi turns a kind
 * into the short name the tests compare against. The file also checks tamami_buyuk_harf, the style
 * table per kind and the cm/pt/twip conversions.
 */
#include "doravek/udf/layout.hpp"

#include <gtest/gtest.h>

#include <string>

#include "petition.hpp"

namespace doravek::udf {
namespace {

// Classifies the whole text and keeps only the kind names in line order, so a case can look at its
// last line.
std::vector<std::string> kinds(const std::string& text) {
  std::vector<std::string> out;
  for (const satir& s : satirlara_ayir(text)) out.emplace_back(satir_turu_adi(s.tur));
  return out;
}

TEST(SatirlaraAyir, RealisticPetition) {
  const auto lines = satirlara_ayir(testing::petition_text());
  const auto& expected = testing::petition_lines();
  // The realistic petition is compared line by line, both its raw text and its kind, against the
  // table in petition.hpp.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].ham, expected[i].first) << i;
    EXPECT_EQ(satir_turu_adi(lines[i].tur), expected[i].second) << i << ": " << expected[i].first;
  }
  // "DAVACI" plus ten padding spaces puts the colon at UTF-16 index 16, so the label ends at 17.
  // "HUKUKİ SEBEPLER :" lands on 17 as well, since İ is one unit.
  EXPECT_EQ(lines[2].etiket_sonu, 17u);
  EXPECT_EQ(lines[13].etiket_sonu, 17u);
  // The court heading is no label, so its etiket_sonu holds no value.
  EXPECT_FALSE(lines[0].etiket_sonu);
}

// Each case: lines before the one under test set the state; only the last line's kind is checked.
TEST(SatirlaraAyir, LineRules) {
  // The cases pin the classifier's rules. A label spelled with dotless ı is no label. Six words or
  // a URL stop a line from being one. Only lines after the last closing formula are signatures. EK
  // after the closing is a section, and before it a heading word.
  const struct {
    const char* name;
    std::string text;
    const char* kind;
  } cases[] = {
      {"court heading at the top", "İSTANBUL ANADOLU 5. İŞ MAHKEMESİNE", "mahkeme"},
      {"long sentence at the top is body", "Müvekkilimiz adına aşağıda açıklanan nedenlerle bu dilekçeyi sunuyoruz.", "govde"},
      {"short sentence at the top is still a heading", "Sayın Hakimliğe.", "mahkeme"},
      {"label, any letter case", "Vekili : Ali", "etiket"},
      {"a label written with dotless ı is not one", "Davacı : Ali", "mahkeme"},
      {"dotless capital I in a label", "DAVALI: X\nVEKILI: Y", "etiket"},
      {"lower-case dotless ı only where the word has it", "BAŞLIK\nDAVACI: A\nvekılı: Y", "kimlik"},
      {"T.C. KİMLİK NO without stops and space", "BAŞLIK\nDAVACI: A\nTC KIMLIK NO: 1", "etiket"},
      {"identity lines under a label", "BAŞLIK\nDAVACI: A\nAdres satırı", "kimlik"},
      {"indented label in the identity block", "BAŞLIK\nDAVACI: A\n  ADRES: Kadıköy", "kimlik"},
      {"generic label", "BAŞLIK\nDAVACI: A\nİHTİYATİ TEDBİR TALEBİ: var", "etiket"},
      {"six words are no label", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nBU ÇOK UZUN BİR ETİKET SATIRI: x", "govde"},
      {"a URL is no label", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nHTTP://ORNEK.GOV.TR adresinde yayımlanan karar", "govde"},
      {"heading word with colon", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR:", "bolum"},
      {"heading word, lower case with dotted i", "BAŞLIK\nDAVACI: A\nhukuki sebepler", "bolum"},
      {"heading word with dotless ı is not one", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nhukukı sebepler", "govde"},
      {"label with text after it is no heading", "BAŞLIK\nDAVACI: A\nHUKUKİ SEBEPLER : HMK m. 107", "etiket"},
      {"Roman heading", "BAŞLIK\nDAVACI: A\nIII. OLAYLAR", "bolum"},
      {"Roman heading switches to the body", "BAŞLIK\nDAVACI: A\nII. Olaylar\nAli geldi", "govde"},
      {"body keyword label switches to the body", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR: şöyle\nAli geldi", "govde"},
      {"numbered item", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\n12) İkinci", "madde"},
      {"letter item", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nç) Üçüncü", "madde"},
      {"bullet item", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\n• Madde", "madde"},
      {"three digits are no item", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\n123. satır", "govde"},
      {"dash without a space is no item", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\n-satır", "govde"},
      {"capital line in the body", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nDELİL DURUMU [EK-1]", "bolum"},
      {"capital line ending with a full stop", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nKABULÜ İLE.", "govde"},
      {"closing line itself is not signature", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nGereğini arz ederim.", "govde"},
      {"after the closing formula", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nGereğini arz ederim.\nAv. Ali", "imza"},
      {"closing formula in capitals", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\nSAYGILARIMLA\nAv. Ali", "imza"},
      {"only the last closing formula counts", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\ntalep ederim dedi\nAra satır burada\ntalep ederim", "govde"},
      {"EK after the closing line", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\narz ederim\nAv. Ali\nek: vekaletname", "bolum"},
      {"attachments", "BAŞLIK\nDAVACI: A\nAÇIKLAMALAR\narz ederim\nEKLER:\nVekaletname", "madde"},
      {"EK before any closing is a heading word", "BAŞLIK\nDAVACI: A\nEK", "bolum"},
      {"blank", "BAŞLIK\n \t", "bos"},
  };
  // Every text here has at least one line, so back() always has something to return.
  for (const auto& c : cases) {
    const auto k = kinds(c.text);
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(k.back(), c.kind) << c.name;
  }
}

// Both "\r\n" and a lone "\r" split lines, and ham holds the line without its break.
TEST(SatirlaraAyir, LabelEndCountsUtf16AndLineBreaksUnify) {
  const auto lines = satirlara_ayir("BAŞLIK\r\n😀 DAVACI: x\rDAVACI : Ali");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].ham, "😀 DAVACI: x");
  EXPECT_EQ(satir_turu_adi(lines[2].tur), "etiket");
  // In "DAVACI : Ali" the colon sits at UTF-16 index 7, so the label ends at 8.
  EXPECT_EQ(lines[2].etiket_sonu, 8u);
  const auto emoji = satirlara_ayir("B\nDAVACI: 😀\nŞÜPHELİ 😀: x");
  // In "DAVACI: 😀" the colon is at index 6, giving 7; the two-unit emoji comes after the colon and
  // does not shift it.
  EXPECT_EQ(emoji[1].etiket_sonu, 7u);
}

// tamami_buyuk_harf is true only when some capital letter lies outside square brackets and no
// lower-case letter does. Bracketed text, digits and punctuation are ignored, and dotless ı counts
// as lower case.
TEST(TamamiBuyukHarf, Rules) {
  EXPECT_TRUE(tamami_buyuk_harf("İSTANBUL 3. İCRA"));
  EXPECT_TRUE(tamami_buyuk_harf(" ÇĞÖŞÜ [not] "));
  EXPECT_FALSE(tamami_buyuk_harf("Istanbul"));
  EXPECT_FALSE(tamami_buyuk_harf("ISTANBUL ı"));
  EXPECT_FALSE(tamami_buyuk_harf("123 - 456"));  // no capital letter at all
  EXPECT_FALSE(tamami_buyuk_harf("[ONLY BRACKETS]"));
}

// Body lines are justified with a 1.25 cm first-line indent and 6 pt after. Section headings are
// bold, kept with the next line and have 6 pt before. Labels use label-only bold with 3 pt after.
// Signatures are right-aligned and unbreakable, and court headings are centred.
TEST(SatirStili, TableAndUnits) {
  const auto& govde = satir_stili_of(satir_turu::govde);
  EXPECT_EQ(hiza_adi(govde.hiza), "iki-yana");
  EXPECT_EQ(govde.ilk_satir_cm, 1.25);
  EXPECT_EQ(govde.sonra_pt, 6);
  const auto& bolum = satir_stili_of(satir_turu::bolum);
  EXPECT_TRUE(bolum.sonrakiyle_birlikte);
  EXPECT_EQ(bolum.once_pt, 6);
  EXPECT_EQ(bolum.kalin, kalinlik::var);
  EXPECT_EQ(satir_stili_of(satir_turu::etiket).kalin, kalinlik::etiket);
  EXPECT_EQ(satir_stili_of(satir_turu::etiket).sonra_pt, 3);
  EXPECT_TRUE(satir_stili_of(satir_turu::imza).bolunmez);
  EXPECT_EQ(hiza_adi(satir_stili_of(satir_turu::imza).hiza), "sag");
  EXPECT_EQ(hiza_adi(satir_stili_of(satir_turu::mahkeme).hiza), "orta");

  // At 72/2.54 points per cm, 2.5 cm is 70.866 pt once rounded to three decimals. Twips are 20 per
  // point, so 12 pt is 240 and 35.433 pt rounds to 709.
  EXPECT_DOUBLE_EQ(cm_to_pt(2.5), 70.866);
  EXPECT_DOUBLE_EQ(cm_to_pt(1.25), 35.433);
  EXPECT_EQ(cm_to_twip(2.5), 1418);
  EXPECT_EQ(pt_to_twip(12), 240);
  EXPECT_EQ(pt_to_twip(35.433), 709);
}

}  // namespace
}  // namespace doravek::udf
