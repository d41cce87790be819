/*
 * Checks yuzde_onar, which turns percent signs that OCR misread as marks or digits back into "%"
 * before a number. The misread forms seen here include 96, 44, 9, 6, “ and *. The first test lists
 * what the first pass repairs and what it must leave alone. The later tests show three more rules:
 * without a first-pass repair nothing changes, a second pass then repairs only sentences about
 * rates, and a blank line ends a sentence.
 */
#include "doravek/office/percent_repair.hpp"

#include <gtest/gtest.h>

namespace doravek::office {
namespace {

// One OCR input and the exact text yuzde_onar must return for it.
struct repair_case {
  const char* ocr;
  const char* expected;
};

TEST(PercentRepair, FirstPass) {
  const repair_case cases[] = {
      {"maluliyet oranı 9625 olarak", "maluliyet oranı %25 olarak"},
      {"9625'lik pay", "%25'lik pay"},
      {"“15’ lik indirim", "%15’ lik indirim"},
      {"*2,5 oranında artış", "%2,5 oranında artış"},
      {"yaklaşık 4410 lik kesinti ve 912,75lığı", "yaklaşık %10 lik kesinti ve %12,75lığı"},
      {"ORANI 9030/12 ve Oranlar 615", "ORANI 9030/12 ve Oranlar %15"},
      // A sign after a digit, a point, a comma, "%" or "/" is a real number, not a misread sign.
      {"19625'lik, 1.9625'lik, 5/9625'lik; Oran 9625", "19625'lik, 1.9625'lik, 5/9625'lik; Oran %25"},
      // Longest reading of the sign first: 9625 is "96" + 25, never "9" + 62.
      {"96250'lik 9625,5 oran", "96250'lik %25,5 oran"},
  };
  // The input is streamed on failure so the failing row can be found among the cases.
  for (const auto& c : cases) EXPECT_EQ(yuzde_onar(c.ocr), c.expected) << c.ocr;
}

// Rate-like numbers such as "faiz 915" stay as they are here because no first-pass repair
// happened; text with an invalid UTF-8 byte and the empty string come back unchanged too.
TEST(PercentRepair, WithoutFirstPassChangeTheTextStaysAsItIs) {
  for (const char* text : {"Dosya masrafı 96 TL, faiz 915 olarak hesaplandı.", "Kusur 930 ve yüzde 425 sayılır.",
                           "bozuk \xff bayt 96 TL", ""})
    EXPECT_EQ(yuzde_onar(text), text);
}

TEST(PercentRepair, SecondPassOnlyInSentencesAboutRates) {
  // In one text, once "oranı 9630" is repaired, "faiz 915" becomes %15, while "912 TL" (a unit
  // follows) and "madde 9612" are kept.
  EXPECT_EQ(yuzde_onar("Kusur oranı 9630 belirlendi. Yıllık faiz 915, yıllık 912 TL masraf ve madde 9612 uyarınca faiz işler."),
            "Kusur oranı %30 belirlendi. Yıllık faiz %15, yıllık 912 TL masraf ve madde 9612 uyarınca faiz işler.");

  // Each sentence below follows one whose first-pass repair lets the second pass run.
  const std::string first = "Kusur oranı 9630 belirlendi. ";
  // Every expected output starts with this repaired first sentence, so rows differ only in how the
  // appended sentence is handled.
  const std::string repaired = "Kusur oranı %30 belirlendi. ";
  struct sentence_case {
    const char* sentence;
    const char* expected;
  } const sentences[] = {
      {"Yıllık faiz 915 uygulanır.", "Yıllık faiz %15 uygulanır."},
      {"Faiz işler, yıllık 912 TL ödenir.", "Faiz işler, yıllık 912 TL ödenir."},
      {"Madde 9612 gereği faiz işler.", "Madde 9612 gereği faiz işler."},
      {"Faizde esas no: 9612 alınır.", "Faizde esas no: 9612 alınır."},
      {"KDV “18 eklenir!", "KDV %18 eklenir!"},
      {"Zam 610 oldu; zamanla 610 oldu; hisse *20.", "Zam %10 oldu; zamanla 610 oldu; hisse %20."},
      {"Sonra 915 geldi.", "Sonra 915 geldi."},
      {"İndirim 9615.5 ve 9615,25 ve 96150 ve 9615/20 ve 9615% ve a915 olmaz.",
       "İndirim 9615.5 ve 9615,25 ve 96150 ve 9615/20 ve 9615% ve a915 olmaz."},
      {"Vergi 918 kişi başı, 920 aylık, 930 gün.", "Vergi 918 kişi başı, 920 aylık, 930 gün."},
      {"Pay 918. Sonuç.", "Pay %18. Sonuç."},
  };
  // Kept in these rows: a number with no rate word in its sentence, "zamanla" (rate word inside a
  // longer word), a number followed by decimals, another digit, "/", "%" or a unit word, and one
  // preceded by a letter; a sentence-ending period does not stop the repair.
  for (const auto& c : sentences)
    EXPECT_EQ(yuzde_onar(first + c.sentence), repaired + c.expected) << c.sentence;
}

TEST(PercentRepair, SentencesEndAtBlankLines) {
  // A line of only a space or a tab counts as blank; "sonra 915" is repaired in the first text
  // because "faiz" appears later in its sentence, and kept in the second because its sentence has
  // no rate word.
  EXPECT_EQ(yuzde_onar("oranı 9610\n\nsonra 915 faiz yok\n \nfaiz 915"), "oranı %10\n\nsonra %15 faiz yok\n \nfaiz %15");
  EXPECT_EQ(yuzde_onar("oranı 9610\n\nsonra 915 yok\n\t\nfaiz 915"), "oranı %10\n\nsonra 915 yok\n\t\nfaiz %15");
}

}  // namespace
}  // namespace doravek::office
