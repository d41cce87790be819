/*
 * Tests the chat-turn helpers: pacing streamed text in typewriter ticks, merging stage events by
 * key, rewriting decision markers when past turns are sent back, windowing history against a
 * stored summary, building the outgoing query from its context blocks, and deriving a chat title.
 * The typewriter and title cuts count UTF-16 units, so surrogate-pair and multi-byte text checks
 * that no character is split.
 */
#include "doravek/conversation/turn.hpp"

#include <gtest/gtest.h>

#include <string>

#include "doravek/text/utf.hpp"

using namespace doravek::conversation;
using nlohmann::json;

namespace {

TEST(Typewriter, DrainsAnyBacklogInAboutSixteenTicks) {
  // Step size per tick for a given backlog. It is one unit up to 15 and then grows, so 1000 units
  // give 64 and 1001 give 65, about a sixteenth of what is left.
  const std::pair<std::size_t, std::size_t> steps[] = {{0, 0}, {1, 1}, {15, 1}, {16, 2}, {17, 2}, {1000, 64}, {1001, 65}};
  for (const auto& [pending, step] : steps) EXPECT_EQ(typewriter_step(pending), step) << pending;

  std::string pending(30, 'a');
  // The backlog is 31 units, so the step is 2. That cut would fall inside the emoji, so the tick
  // takes the whole emoji instead of splitting it.
  pending.replace(1, 1, "\xF0\x9F\x98\x80");  // an emoji (two UTF-16 units) straddles the cut at 2
  const auto tick = typewriter_take(pending);
  EXPECT_EQ(tick.shown, "a\xF0\x9F\x98\x80");
  EXPECT_EQ(tick.shown + tick.rest, pending);

  // Each tick takes its share of what is left, so the backlog runs out and the text stays whole.
  const std::string start = "Türkçe ğüşiöç " + std::string(500, 'x');
  std::string backlog = start, shown;
  while (!backlog.empty()) {
    const auto step = typewriter_take(backlog);
    // A non-empty tick on every pass is what makes the loop end.
    ASSERT_FALSE(step.shown.empty());
    shown += step.shown;
    backlog = step.rest;
  }
  EXPECT_EQ(shown, start);
}

TEST(Stages, MergeByKey) {
  json stages = json::array();
  // Stored stages keep key, label, status and detail but drop the type field. An active stage is
  // added, and a later event with the same key overwrites it in place.
  stages = merge_stage(stages, {{"type", "stage"}, {"key", "ara"}, {"label", "Aranıyor"}, {"status", "active"}});
  stages = merge_stage(stages, {{"type", "stage"}, {"key", "yaz"}, {"label", "Yazılıyor"}, {"status", "done"}});
  ASSERT_EQ(stages.size(), 1u) << "a done stage never seen is ignored";
  stages = merge_stage(stages, {{"type", "stage"}, {"key", "ara"}, {"label", "Bulundu"}, {"status", "done"}, {"detail", "12 karar"}});
  const json expected = json::parse(R"([{"key":"ara","label":"Bulundu","status":"done","detail":"12 karar"}])");
  EXPECT_EQ(stages, expected);
}

json sources() {
  return json::parse(R"([{"marker":"K1","court":"yargitay","chamber":"3. Hukuk Dairesi","case_number":"2021/1234","case_date":"2022-03-15"},
                         {"marker":"K2","court":"Özel Mahkeme","case_number":"2020/5"}])");
}

TEST(History, MarkersBecomeTheDecisionsTheyStoodFor) {
  // The court id is shown by its display name and the date as day.month.year. A missing chamber or
  // date is left out. [K3] is well formed but absent from the sources, so it gets the placeholder,
  // while [K123], [K], [Kx] and the unclosed [K1 stay as written.
  const struct {
    const char* text;
    const char* sent;
  } cases[] = {
      {"Bkz. [K1].", "Bkz. (Yargıtay 3. Hukuk Dairesi 2021/1234 E. 15.03.2022)."},
      {"[K2] ve [K3]", "(Özel Mahkeme 2020/5 E.) ve [önceki tur kararı]"},
      {"[K123] [K] [Kx] [K1", "[K123] [K] [Kx] [K1"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_markers(c.text, sources()), c.sent);

  const json messages = {{{"kind", "user"}, {"text", "Soru"}},
                         {{"kind", "assistant"}, {"text", "Cevap [K1]"}, {"sources", sources()}},
                         {{"kind", "assistant"}, {"text", "Başka [K1]"}}};
  // Markers resolve only against their own message's sources. The last assistant turn has none, so
  // its [K1] becomes the placeholder. Each entry's kind becomes role.
  const auto request = build_history(messages, nullptr, "c1");
  const json expected = json::parse(R"j([{"role":"user","text":"Soru"},
      {"role":"assistant","text":"Cevap (Yargıtay 3. Hukuk Dairesi 2021/1234 E. 15.03.2022)"},
      {"role":"assistant","text":"Başka [önceki tur kararı]"}])j");
  EXPECT_EQ(request.history, expected);
}

json messages(int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i)
    list.push_back({{"kind", i % 2 ? "assistant" : "user"}, {"text", "m" + std::to_string(i)}});
  return list;
}

TEST(History, SummaryCoverageAndCap) {
  // Without a usable summary, at most the last 60 entries go out, and covers is twelve short of
  // the entry count but never below zero (20, 30, 100 give 8, 18, 88). A summary counts only when
  // its chatId matches and covered fits within the entries. History then starts after the covered
  // entries, still capped at 60, and covers is the larger of covered and that count.
  const struct {
    int entries;
    json summary;
    std::size_t first_sent;  // index of the first entry sent
    std::size_t sent;
    bool with_summary;
    std::size_t covers;
  } cases[] = {
      {10, nullptr, 0, 10, false, 0},
      {20, nullptr, 0, 20, false, 8},
      {100, nullptr, 40, 60, false, 40 + 48},
      {30, {{"chatId", "c1"}, {"text", "Özet"}, {"covered", 20}}, 20, 10, true, 20},
      {100, {{"chatId", "c1"}, {"text", "Özet"}, {"covered", 20}}, 40, 60, true, 88},
      {30, {{"chatId", "c1"}, {"text", "Özet"}, {"covered", 31}}, 0, 30, false, 18},  // covers more than exists
      {30, {{"chatId", "başka"}, {"text", "Özet"}, {"covered", 20}}, 0, 30, false, 18},
  };
  for (const auto& c : cases) {
    const auto request = build_history(messages(c.entries), c.summary, "c1");
    ASSERT_EQ(request.history.size(), c.sent) << c.entries << " " << c.summary;
    EXPECT_EQ(request.history[0]["text"], "m" + std::to_string(c.first_sent));
    EXPECT_EQ(request.summary.has_value(), c.with_summary);
    EXPECT_EQ(request.covers, c.covers) << c.entries << " " << c.summary;
  }
}

TEST(History, CounterAndResearchContexts) {
  json list = messages(12);
  list[11]["variant"] = "counter";
  // With the last message marked counter, the eight messages before it (m3 to m10) are returned
  // and the counter message itself is left out.
  const json counter = counter_history(list);
  ASSERT_EQ(counter.size(), 8u);
  EXPECT_EQ(counter[0]["text"], "m3");
  EXPECT_EQ(counter[7]["text"], "m10");

  json chat = {{{"id", "1"}, {"kind", "user"}, {"text", "eski"}},
               {{"id", "2"}, {"kind", "user"}, {"text", "  Kira\n\n  artışı  nedir? "}},
               {{"id", "3"}, {"kind", "assistant"}, {"text", std::string(400, 'c')}},
               {{"id", "4"}, {"kind", "user"}, {"text", "Peki ya"}},
               {{"id", "5"}, {"kind", "assistant"}, {"text", "Sorulan cevap"}},
               {{"id", "6"}, {"kind", "user"}, {"text", "son"}}};
  // Excluded ids are skipped, whitespace in a question is collapsed, answers are cut to 300
  // characters, and a non-empty summary leads the text. Both calls keep four entries, and the
  // oldest message drops out only in the first.
  EXPECT_EQ(research_context(chat, {"5"}, "Özet metni"),
            "Özet metni\n\nSoru: Kira artışı nedir?\n\nCevap: " + std::string(300, 'c') + "\n\nSoru: Peki ya\n\nSoru: son");
  EXPECT_EQ(research_context(chat, {"4", "5"}, ""), "Soru: eski\n\nSoru: Kira artışı nedir?\n\nCevap: " +
                                                        std::string(300, 'c') + "\n\nSoru: son");
}

TEST(Query, ComposedInnermostFirst) {
  // Blocks follow the question in a fixed order. The case header lists only non-zero counts and
  // marks truncation. Each pinned text is cut to 8000 characters before the 30 000 total is
  // checked.
  const json parts = {
      {"question", "Tahliye mümkün mü?"},
      {"attachments", "\n\n[Ek doküman: kira.pdf, 2 sayfa]:\nKira sözleşmesi"},
      {"site", {{"site", "ornek.com"}, {"findings", "Çerez bildirimi yok."}}},
      {"caseContext", {{"text", "Dosya özeti"}, {"documents", 3}, {"decisions", 0}, {"statutes", 2}, {"truncated", true}}},
      {"pinned", {{{"text", "Birinci"}}, {{"text", std::string(9000, 'p')}}, {{"text", std::string(8000, 'q')}},
                  {{"text", std::string(8000, 'r')}}, {{"text", std::string(8000, 's')}}, {{"text", "altıncı"}}}},
  };
  const std::string expected = "Tahliye mümkün mü?\n\n[Ek doküman: kira.pdf, 2 sayfa]:\nKira sözleşmesi"
                               "\n\n[Site taraması: ornek.com]:\nÇerez bildirimi yok."
                               "\n\n[Müvekkil dosyası: 3 belge, 2 mevzuat · kırpılmış]:\nDosya özeti"
                               "\n\n[Eklenen bağlam: kaydedilen içerikler]:\nBirinci\n\n" +
                               std::string(8000, 'p') + "\n\n" + std::string(8000, 'q') + "\n\n" +
                               std::string(8000, 'r');
  EXPECT_TRUE(compose_query(parts) == expected) << "the item that would pass 30 000 characters and those after it are dropped";

  // A case context with no counts is headed as künye, and blank or empty blocks add nothing.
  EXPECT_EQ(compose_query({{"question", "S"}, {"caseContext", {{"text", "Künye"}}}}),
            "S\n\n[Müvekkil dosyası: künye]:\nKünye");
  EXPECT_EQ(compose_query({{"question", "S"}, {"caseContext", {{"text", " "}}}, {"pinned", json::array()}}), "S");
}

TEST(Title, FirstQuestionTrimmedCutAndCapitalised) {
  // The title is trimmed, its first letter upper-cased by Turkish rules (i to İ, ı to I), and cut
  // to 60 UTF-16 units. The emoji that would end at unit 61 is dropped whole, and a blank question
  // gives no title.
  const struct {
    std::string question;
    std::optional<std::string> title;
  } cases[] = {
      {"  işe iade davası  ", "İşe iade davası"},
      {"ılımlı bir soru", "Ilımlı bir soru"},
      {std::string(59, 'a') + "ğğ", "A" + std::string(58, 'a') + "ğ"},
      {std::string(59, 'a') + "\xF0\x9F\x98\x80", "A" + std::string(58, 'a')},  // no half emoji
      {" \n ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(chat_title(c.question), c.title) << c.question;
}

}  // namespace
