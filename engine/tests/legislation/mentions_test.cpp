#include "doravek/legislation/mentions.hpp"

#include <gtest/gtest.h>

#include "doravek/legislation/decision_articles.hpp"

using namespace doravek::legislation;

namespace {

std::string describe(const std::vector<article_mention>& found) {
  std::string out;
  for (const auto& m : found) out += m.law_code + "/" + m.law_number + " " + m.article + " x" + std::to_string(m.mentions) + "; ";
  return out;
}

TEST(ArticleMentions, BothShapesWithTheirEndings) {
  struct mention_case {
    const char* text;
    const char* code;    // "" for none expected
    const char* number;
    const char* article;
  };
  const mention_case cases[] = {
      {"TMK'nın 166/1. maddesi uyarınca", "TMK", "4721", "166"},
      {"6098 sayılı Türk Borçlar Kanunu'nun 49. maddesi gereğince", "TBK", "6098", "49"},
      {"6100 sayılı Hukuk Muhakemeleri Kanununun geçici 3. maddesi", "HMK", "6100", "Geçici 3"},
      {"5510 sayılı Kanun'un 88'inci maddesi", "", "5510", "88"},
      {"TCK'nin 142/1-b maddesi", "TCK", "5237", "142"},
      {"TBK'da 344. madde", "TBK", "6098", "344"},
      {"HMK m.355/1 uyarınca", "HMK", "6100", "355"},
      {"İİK md. 67 kapsamında", "İİK", "2004", "67"},
      {"CMK madde 289", "CMK", "5271", "289"},
      {"TBK’nun 51 inci maddesi", "", "", ""},          // the ordinal stands apart: not a shape
      {"TBK'nın 51'inci maddesi", "TBK", "6098", "51"},
      {"MK'nın 4. maddesi", "TMK", "4721", "4"},
      {"IYUK'nun 7. maddesi", "İYUK", "2577", "7"},
      {"İYUK'nun 7. maddesi", "İYUK", "2577", "7"},
      {"ATBK'nın 49. maddesi", "", "", ""},             // a code only as a whole word
      {"Borçlar Kanunu'nun 49. maddesi", "", "", ""},   // neither a number nor a code
      {"TBK 49. madde", "TBK", "6098", "49"},
      {"TBK 49", "", "", ""},                            // no "madde", no "m."
      {"TBK'nın 12345. maddesi", "", "", ""},           // articles have at most four digits
  };
  for (const auto& c : cases) {
    const auto found = scan_article_mentions(c.text);
    if (*c.code == 0 && *c.number == 0) {
      EXPECT_TRUE(found.empty()) << c.text << " → " << describe(found);
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.text << " → " << describe(found);
    EXPECT_EQ(found[0].law_code, c.code) << c.text;
    EXPECT_EQ(found[0].law_number, c.number) << c.text;
    EXPECT_EQ(found[0].article, c.article) << c.text;
  }
}

TEST(ArticleMentions, BKIsNeverReadInsideTBK) {
  const auto found = scan_article_mentions("TBK'nın 49. maddesi ile mülga BK'nın 41. maddesi");
  ASSERT_EQ(found.size(), 2u) << describe(found);
  EXPECT_EQ(found[0].law_number, "6098");
  EXPECT_EQ(found[1].law_code, "BK");
  EXPECT_EQ(found[1].law_number, "818");
}

TEST(ArticleMentions, NumberAndKanunMayStandAtMost80CharactersApart) {
  const std::string near = "6100 sayılı " + std::string(60, 'a') + " Kanunun 355. maddesi";
  const std::string far = "6100 sayılı " + std::string(120, 'a') + " Kanunun 355. maddesi";
  EXPECT_EQ(scan_article_mentions(near).size(), 1u);
  EXPECT_TRUE(scan_article_mentions(far).empty());
}

TEST(ArticleMentions, CountsMentionsAndTheReasoningShare) {
  // The opening 35% names TBK 49 once; the reasoning (last 65%) names it twice and TBK 51 once.
  const std::string head = "TBK m. 49 " + std::string(400, ' ');
  const std::string tail = "TBK m. 49 ve TBK'nın 49. maddesi ile TBK m. 51 " + std::string(400, ' ');
  const auto found = scan_article_mentions(head + tail);
  ASSERT_EQ(found.size(), 2u) << describe(found);
  EXPECT_EQ(found[0].mentions, 3);
  EXPECT_TRUE(found[0].in_reasoning);
  EXPECT_EQ(found[1].article, "51");

  const auto only_opening = scan_article_mentions("TBK m. 49 " + std::string(400, ' '));
  ASSERT_EQ(only_opening.size(), 1u);
  EXPECT_FALSE(only_opening[0].in_reasoning);
}

TEST(ArticleMentions, ReadsOnlyTheFirst120000Utf16Units) {
  // "𝐀" is two UTF-16 units in one code point: the limit counts units, not code points.
  std::string text;
  for (int i = 0; i < 59990; ++i) text += "𝐀";
  const std::string inside = text + " TCK m. 1";   // starts at unit 119 980, ends before 120 000
  const std::string outside = text + std::string(30, ' ') + "TCK m. 1";
  EXPECT_EQ(scan_article_mentions(inside).size(), 1u);
  EXPECT_TRUE(scan_article_mentions(outside).empty());
}

TEST(DecisionArticles, ScoresDecideWhatIsDeterminative) {
  struct score_case {
    std::vector<std::string> cited;
    std::string text;
    const char* article;
    int score;
    bool determinative;
  };
  const std::string filler(300, ' ');
  const score_case cases[] = {
      // An appeal article that is only cited: 2 − 1.
      {{"HMK m. 355"}, "", "355", 1, false},
      // Cited, then named three times in the reasoning: 2 + 2 + 1.
      {{"TBK m. 49"}, filler + "TBK m. 49, TBK'nın 49. maddesi, 6098 sayılı Kanunun 49. maddesi", "49", 5, true},
      // Named twice in the text, both in the reasoning, never cited: 1 + 1.
      {{}, filler + "TCK m. 142 ve TCK'nın 142. maddesi", "142", 2, true},
      // Extra mentions add at most three.
      {{"TBK m. 49"}, filler + "TBK m. 49 TBK m. 49 TBK m. 49 TBK m. 49 TBK m. 49 TBK m. 49", "49", 6, true},
      // Named once, in the opening only.
      {{}, "TCK m. 142" + filler, "142", 0, false},
  };
  for (const auto& c : cases) {
    const auto found = decision_articles(c.cited, c.text);
    ASSERT_FALSE(found.empty()) << c.text;
    EXPECT_EQ(found[0].article, c.article);
    EXPECT_EQ(found[0].score, c.score) << c.text;
    EXPECT_EQ(found[0].determinative, c.determinative) << c.text;
  }
}

TEST(DecisionArticles, CitedListAndTextMeetOnTheLawNumber) {
  const std::vector<std::string> cited = {"6098 S. TBK m. 49", "kanun yok", "HMK m. 355"};
  const auto found = decision_articles(cited, "Türk Borçlar Kanunu … 6098 sayılı Kanunun 49. maddesi; CMK m. 289");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].law_code, "TBK");
  EXPECT_TRUE(found[0].cited);
  EXPECT_EQ(found[0].mentions, 1);
  EXPECT_EQ(found[1].law_number, "6100");
  EXPECT_EQ(found[2].law_code, "CMK");
  EXPECT_FALSE(found[2].cited);
  EXPECT_TRUE(is_procedural_article("5271", "289"));
  EXPECT_FALSE(is_procedural_article("5271", "290"));
}

}  // namespace
