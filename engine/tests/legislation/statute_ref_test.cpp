#include "doravek/legislation/statute_ref.hpp"

#include <gtest/gtest.h>

#include "doravek/legislation/law_codes.hpp"

using namespace doravek::legislation;

namespace {

TEST(LawCodes, NormalisedAndLookedUpIgnoringCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"I.I.K", "İİK"}, {"İ.İ.K", "İİK"}, {"IIK", "İİK"}, {"IIK.", "İİK"}, {"İIK", "İİK"}, {"IİK", "İİK"},
      {"iik", "İİK"},   {"TCK.", "TCK"},  {"tbk", "TBK"}, {" T B K ", "TBK"}, {"işk", "İşK"}, {"IŞK", "İşK"},
      {"SPKN", "SPKn"}, {"6284sk", "6284SK"}, {"IYUK", "İYUK"}, {"cgtik", "CGTİK"}, {"XYZ", "XYZ"},
      {"abc.", "ABC"},
  };
  for (const auto& [written, code] : cases) EXPECT_EQ(normalise_law_code(written), code) << written;
  ASSERT_NE(find_law_code("kisk"), nullptr);
  EXPECT_EQ(find_law_code("kisk")->code, "KİSK");
  EXPECT_EQ(find_law_code("MK")->number, 4721);
  EXPECT_EQ(find_law_code("Kanun"), nullptr);
}

TEST(StatuteRef, ParsesWholeTokensOnly) {
  struct parse_case {
    const char* token;
    bool parses;
    const char* code;
    const char* number;  // law number, "" for none
    const char* article;
    const char* sub;     // "" for none
    const char* label;
  };
  const parse_case cases[] = {
      {"TBK m. 49/2", true, "TBK", "", "49", "2", "TBK m. 49/2"},
      {"TBK m.49", true, "TBK", "", "49", "", "TBK m. 49"},
      {"tmk madde 166", true, "TMK", "", "166", "", "TMK m. 166"},
      {"İİK. m 89 - 1", true, "İİK", "", "89", "1", "İİK m. 89/1"},
      {"6100 S. HMK m. 107", true, "HMK", "6100", "107", "", "HMK m. 107"},
      {"6100 s HMK 107/a-b", true, "HMK", "6100", "107", "a-b", "HMK m. 107/a-b"},
      {"İşK 25/II", true, "İşK", "", "25", "II", "İşK m. 25/II"},
      {"TBK m. 49 ve 50", false, "", "", "", "", ""},
      {"TBK md. 49", false, "", "", "", "", ""},  // "md" is not one of the parser's forms
      {"K1", false, "", "", "", "", ""},
      {"TBK49", false, "", "", "", "", ""},
      {"TBK m. ", false, "", "", "", "", ""},
      {"TBK m. 49/", false, "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto ref = parse_statute_ref(c.token);
    ASSERT_EQ(ref.has_value(), c.parses) << c.token;
    if (!ref) continue;
    EXPECT_EQ(ref->law_code, c.code) << c.token;
    EXPECT_EQ(ref->law_number.value_or(""), c.number) << c.token;
    EXPECT_EQ(ref->article_number, c.article) << c.token;
    EXPECT_EQ(ref->sub_part.value_or(""), c.sub) << c.token;
    EXPECT_EQ(ref->label(), c.label) << c.token;
    EXPECT_EQ(ref->raw, c.token);
  }
  EXPECT_EQ(parse_statute_ref("TBK m. 49")->law_name, "Türk Borçlar Kanunu");
  EXPECT_TRUE(parse_statute_ref("Bkz 5")->law_name.empty()) << "parses, but names no law the table knows";
}

}  // namespace
