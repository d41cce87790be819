#include "doravek/legislation/statute_query.hpp"

#include <gtest/gtest.h>

#include "doravek/text/utf.hpp"

using namespace doravek::legislation;

namespace {

std::string refs(const statute_query& q) {
  std::string out;
  for (const auto& r : q.references) out += r.law_code + "/" + r.law_number + " " + r.article + "; ";
  return out;
}

TEST(StatuteQuery, ExplicitReferencesInEveryWayLawyersWriteThem) {
  struct ref_case {
    const char* query;
    const char* expected;  // refs() of the plan
  };
  const ref_case cases[] = {
      {"TBK 344", "TBK/6098 344; "},
      {"TBK m. 344/1 kira artışı", "TBK/6098 344; "},
      {"tbk 344", ""},  // a lower-case word is not a code
      {"6100 sayılı Kanun'un 345. maddesi", "HMK/6100 345; "},
      {"İşK madde 17 ve İşK 17", "İşK/ 17; "},
      {"HMK'nın geçici 3. maddesi", "HMK/6100 Geçici 3; "},
      {"IYUK 7", "İYUK/2577 7; "},
      {"kira 3 ay içinde", ""},
      {"MK 166 ile TMK'nın 166. maddesi", "TMK/4721 166; "},
  };
  for (const auto& c : cases) EXPECT_EQ(refs(plan_statute_query(c.query)), c.expected) << c.query;
}

TEST(StatuteQuery, QuestionsBecomeFoldedStemPrefixes) {
  const auto plan = plan_statute_query("Kiracı kira bedelini ödemezse ne olur? Kanun'un hükmü");
  const std::vector<std::string> expected = {"kirac*", "kira*", "bedel*", "odemez*", "hukm*"};
  EXPECT_EQ(plan.terms, expected);
  // Short words match whole; the everyday wording brings the statute's own word along.
  const auto short_words = plan_statute_query("adi ortaklık; kira tespiti; İHBAR süresi");
  const std::vector<std::string> with_wording = {"adi", "ortakl*", "kira*", "tespit*", "belirl*", "ihbar*", "bildir*", "sure*"};
  EXPECT_EQ(short_words.terms, with_wording);
}

TEST(StatuteQuery, PlaceholdersAreNeverSearched) {
  EXPECT_EQ(reduce_query("[MUVEKKIL_1] ile   [KARSI_TARAF_12] arasındaki\nkira"), "ile arasındaki kira");
  EXPECT_EQ(reduce_query("[TBK m. 49] ve [K3]"), "[TBK m. 49] ve [K3]");
  const auto plan = plan_statute_query("[AD_1] [TCKN_2] tahliye");
  const std::vector<std::string> expected = {"tahli*", "bosalt*"};
  EXPECT_EQ(plan.terms, expected);
}

TEST(StatuteQuery, LongTextsShrinkToReferencesAndKeyTerms) {
  std::string document = "Ayrıca 6100 sayılı Kanunun 389. maddesi gereğince ihtiyati tedbir istendi. ";
  for (int i = 0; i < 1800; ++i)  // about 150 000 characters
    document += "Davacı [AD_1] kiracı olarak kira bedelini ödemedi; tahliye talep edildi. TBK m. 315 uyarınca ";
  ASSERT_GT(doravek::text::utf16_length(document), 150000u);
  const std::string reduced = reduce_query(document);
  EXPECT_LT(doravek::text::utf16_length(reduced), 1000u);
  EXPECT_EQ(reduced.find("AD_1"), std::string::npos);
  EXPECT_TRUE(reduced.starts_with("TBK m. 315 HMK m. 389 ")) << reduced.substr(0, 80);
  const auto plan = plan_statute_query(document);
  ASSERT_EQ(plan.references.size(), 2u);
  EXPECT_LE(plan.terms.size(), max_query_terms);
  EXPECT_NE(std::find(plan.terms.begin(), plan.terms.end(), "kirac*"), plan.terms.end());
}

}  // namespace
