/*
 * Tests the classifiers that flag short edit, counter-argument and deep-research requests in
 * Turkish text, and route_follow_up, which chooses a route for a new message from the conversation
 * context. The conversation helper builds one fixed message history, and each routing case extends
 * it with flags or attachments.
 */
#include "doravek/conversation/follow_up.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace doravek::conversation;
using nlohmann::json;

namespace {

TEST(FollowUp, RecognisesTheShortRequests) {
  struct request_case {
    std::string text;
    bool edit, counter, research;
  };
  const request_case cases[] = {
      {"Dilekçeyi editörde açar mısın?", true, false, false},
      {"ekteki belgeyi düzeltelim", true, false, false},
      {"Bunu güncelleyin", true, false, false},
      {"Dilekçeyi incele ve eksikleri yaz", false, false, false},  // an analysis, not an edit
      {"dosyayı açıkla", false, false, false},                      // "açıkla" is not "aç"
      {"Karşı taraf ne der?", false, true, false},
      {"Bu görüşü çürütür müsün", false, true, false},
      {"Derinlemesine araştır", false, false, true},
      {"bu konuyu ENİNE BOYUNA ele al", false, false, true},
      {"Dilekçeyi aç " + std::string(240, 'x'), false, false, false},  // over 240 characters
      {"karşı argüman " + std::string(110, 'x'), false, false, false}, // over 120 characters
  };
  // Length caps apply whatever the wording. An edit request over 240 characters and a counter
  // request over 120 are not flagged even though they contain the keywords, so each classifier has
  // its own limit.
  for (const auto& c : cases) {
    EXPECT_EQ(is_edit_request(c.text), c.edit) << c.text;
    EXPECT_EQ(is_counter_request(c.text), c.counter) << c.text;
    EXPECT_EQ(is_research_request(c.text), c.research) << c.text;
  }
}

// Holds a user turn, the finished plain answer a1, the finished counter answer a2 and the failed
// answer a3. update merges extra at the top level and overwrites any existing key.
json conversation(json extra = json::object()) {
  json context = {
      {"messages",
       {{{"id", "u1"}, {"kind", "user"}, {"text", "Kira artışı?"}},
        {{"id", "a1"}, {"kind", "assistant"}, {"status", "done"}, {"text", "Cevap metni"}},
        {{"id", "a2"}, {"kind", "assistant"}, {"status", "done"}, {"variant", "counter"}, {"text", "Karşı"}},
        {{"id", "a3"}, {"kind", "assistant"}, {"status", "error"}, {"text", ""}}}}};
  context.update(extra);
  return context;
}

TEST(FollowUp, FirstApplyingRuleWins) {
  const json petition = {{"name", "dava.udf"}, {"kind", "udf"}, {"chars", 5000}};
  // 199 characters of plain text. With it the edit request falls back to "sohbet", so its size or
  // its kind keeps it out of review.
  const json short_note = {{"name", "not.txt"}, {"kind", "text"}, {"chars", 199}};
  struct route_case {
    const char* text;
    json context;
    json route;
  };
  const route_case cases[] = {
      {"karşı argüman", conversation({{"draftOpen", true}}), {{"route", "draft-instruction"}}},
      {"Dilekçeyi editörde aç", conversation({{"attachments", {petition}}}),
       {{"route", "review-attachment"}, {"attachment", "dava.udf"}}},
      // a draft was prepared lately: only a text that points at the attachment reviews it
      {"Dilekçeyi editörde aç", conversation({{"attachments", {petition}}, {"draftPreparedRecently", true},
                                              {"finishedDraftRecently", true}}),
       {{"route", "draft-change"}}},
      {"Eklediğim dilekçeyi düzenle", conversation({{"attachments", {petition}}, {"draftPreparedRecently", true}}),
       {{"route", "review-attachment"}, {"attachment", "dava.udf"}}},
      {"Dilekçeyi editörde aç", conversation({{"attachments", {short_note}}}), {{"route", "sohbet"}}},
      {"karşı argüman", conversation(), {{"route", "counter"}, {"answerId", "a1"}}},
      {"derin araştırma yap", conversation(), {{"route", "research"}, {"answerId", "a1"}}},
      // no finished plain answer yet: a normal turn
      {"karşı argüman", json{{"messages", json::array()}}, {{"route", "sohbet"}}},
      {"Kiracı tahliye edilebilir mi?", conversation(), {{"route", "sohbet"}}},
  };
  // Precedence shown by the cases: an open draft beats the counter request; an attachment is
  // reviewed unless a draft was prepared lately and the text does not point at the attachment.
  // Counter and research both target a1, the only finished answer without a variant, skipping the
  // counter answer a2 and the failed a3.
  for (const auto& c : cases) EXPECT_EQ(route_follow_up(c.text, c.context), c.route) << c.text;
}

}  // namespace
