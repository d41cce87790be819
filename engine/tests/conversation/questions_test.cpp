/*
 * Tests reading ```secim fenced JSON blocks into question cards, removing those blocks from the
 * text shown to the user, and joining the user's chosen answers into one reply.
 */
#include "doravek/conversation/questions.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace doravek::conversation;
using nlohmann::json;

namespace {

// Puts the fences on their own lines, as the parser requires.
std::string block(const json& content) { return "```secim\n" + content.dump() + "\n```"; }

TEST(QuestionsCard, CleansOptionsAndBoundsQuestions) {
  const std::string long_option(150, 'o');
  const json first = {{"soru", "  Dava hangi mahkemede açılacak?  "},
                      {"secenekler", {" Asliye Hukuk ", "Tüketici / diğer", "Diğer", "Diğer (belirtiniz)",
                                      "(diğer)", "Asliye Hukuk", long_option, "İş", "Aile", "Ticaret", "Ceza"}},
                      {"coklu", true}};
  const std::string answer = block(json::array({first,
                                         {{"soru", "Tek seçenekli"}, {"secenekler", {"Evet", "Diğer"}}},
                                         {{"soru", "DAVA HANGİ MAHKEMEDE AÇILACAK?"}, {"secenekler", {"a", "b"}}},
                                         {{"soru", "İkinci"}, {"secenekler", {"a", "b"}}}})) +
                      "\nArada metin\n" +
                      block(json::array({{{"soru", "Üçüncü"}, {"secenekler", {"a", "b"}}},
                                         {{"soru", "Dördüncü"}, {"secenekler", {"a", "b"}}},
                                         {{"soru", "Beşinci"}, {"secenekler", {"a", "b"}}}}));
  // Questions from both blocks are counted together. The one-option question and the
  // case-insensitive duplicate of the first are dropped, which leaves five valid questions capped
  // at four.
  const json questions = parse_questions(answer);
  ASSERT_EQ(questions.size(), 4u) << questions.dump();
  EXPECT_EQ(questions[0]["soru"], "Dava hangi mahkemede açılacak?");
  // Options are trimmed and an "other" tail after a slash is cut. The "Diğer" variants and the
  // repeated option are removed, the 150-character option is cut to 140, and only six remain,
  // which drops "Ceza".
  EXPECT_EQ(questions[0]["secenekler"],
            json({"Asliye Hukuk", "Tüketici", std::string(140, 'o'), "İş", "Aile", "Ticaret"}));
  EXPECT_EQ(questions[0]["coklu"], true);
  EXPECT_EQ(questions[1]["soru"], "İkinci");  // one-option and duplicate questions dropped
  // A question without coklu gets false.
  EXPECT_EQ(questions[1]["coklu"], false);
  EXPECT_EQ(questions[3]["soru"], "Dördüncü");  // the fifth is dropped
}

TEST(QuestionsCard, SingleObjectAndBrokenBlocks) {
  EXPECT_EQ(parse_questions(block({{"soru", "S"}, {"secenekler", {"a", "b"}}})).size(), 1u);
  // Broken JSON, a missing closing fence and a fence that does not open a line each yield no
  // questions.
  EXPECT_TRUE(parse_questions("```secim\n{bozuk\n```").empty());
  EXPECT_TRUE(parse_questions("```secim\n{\"soru\":\"S\",\"secenekler\":[\"a\",\"b\"]}").empty()) << "unclosed";
  EXPECT_TRUE(parse_questions("metin ```secim\n{\"soru\":\"S\",\"secenekler\":[\"a\",\"b\"]}\n```").empty())
      << "the fence must open a line";
}

TEST(QuestionsCard, StripsBlocksFromTheShownText) {
  const struct {
    std::string answer, shown;
  } cases[] = {
      {block({{"soru", "S"}, {"secenekler", {"a", "b"}}}), ""},
      {"Önce bilgi:\n\n" + block({{"soru", "S"}}) + "\n\n\n\nSonra devam.", "Önce bilgi:\n\nSonra devam."},
      {"Cevap\n```secim\n{\"soru\": \"yarım", "Cevap"},  // still streaming
      {"Kod:\n```json\n{}\n```", "Kod:\n```json\n{}\n```"},
  };
  // A removed block takes its surrounding blank lines with it, leaving one blank line between
  // paragraphs. An unclosed block hides everything from its fence on, and fences of other
  // languages stay.
  for (const auto& c : cases) EXPECT_EQ(strip_questions(c.answer), c.shown) << c.answer;
}

TEST(QuestionsCard, ComposesTheUsersAnswers) {
  const json answers = {{{"soru", "Mahkeme?"}, {"secilen", {"Asliye Hukuk", "İş"}}, {"serbest", "  Tüketici "}},
                        {{"soru", "Süre?"}, {"secilen", {"1 yıl"}}}};
  // Chosen options and the trimmed free text join with ", " after the question, one line per
  // answer.
  EXPECT_EQ(compose_question_answers(answers),
            "Mahkeme? Cevabım: Asliye Hukuk, İş, Tüketici\nSüre? Cevabım: 1 yıl");
}

}  // namespace
