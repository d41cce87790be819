/*
 * Tests recovery of interrupted assistant answers. heal_row decides whether rescued text replaces
 * a stored row, heal_candidates and heal_rows apply that decision across a conversation, and
 * message_from_row turns a stored row into a client message. recovery_outcome, rescued_tail and
 * parse_timestamp cover a turn that dropped mid-stream. Lengths are compared in UTF-16 units, so a
 * two-byte Turkish letter counts once.
 */
#include "doravek/conversation/recovery.hpp"

#include <gtest/gtest.h>

#include <string>

#include "doravek/text/utf.hpp"

using namespace doravek::conversation;
using nlohmann::json;

namespace {

// A partial answer of 60 characters and texts that extend it by a given amount.
const std::string partial = "Kiracının tahliyesi için ihtarname gerekir; süre otuz gündür.";
// Appends extra dots, so the result is partial plus exactly extra characters.
std::string extended(std::size_t extra) { return partial + std::string(extra, '.'); }

json answer_row(const std::string& text, const std::string& status = "streaming") {
  return {{"id", "m1"}, {"kind", "assistant"}, {"text", text}, {"status", status}, {"meta", json::object()}};
}

TEST(Healing, ThresholdsForRowsWithAndWithoutText) {
  // partial.size() counts bytes; the 40-unit rules below need a text longer than 40.
  ASSERT_EQ(partial.size() > 40, true);
  const struct {
    json row;
    std::string rescued;
    bool used;
  } cases[] = {
      {answer_row(partial), extended(41), true},
      {answer_row(partial), extended(40), false},  // only 40 longer
      {answer_row(partial), "X" + extended(60).substr(1), false},  // does not start with the first 40
      {answer_row(partial, "done"), doravek::text::utf16_slice(partial, 0, 40) + std::string(100, 'y'), true},  // only 40 must match
      {answer_row(partial, "done"), doravek::text::utf16_slice(partial, 0, 39) + std::string(100, 'y'), false},
      {answer_row(""), "kısa ama var", true},
      {answer_row("", "error"), std::string(199, 'a'), false},
      {answer_row("", "error"), std::string(200, 'a'), true},
      {answer_row("  ", "error"), "ğ" + std::string(198, 'a'), false},  // counted in UTF-16 units, not bytes
      {answer_row(""), "Sayın [MUVEKKIL_1], dava açılabilir.", false},  // the map is missing here
      {answer_row(""), "Madde [TBK m. 49] ve [K1] kalır.", true},
      {answer_row(""), "   ", false},
  };
  // A row with text accepts only a rescue starting with its first 40 units. A streaming row also
  // needs the rescue to be more than 40 longer, so extended(41) passes and extended(40) fails. An
  // empty streaming row takes any non-blank text, while a blank error row needs at least 200
  // units: "ğ" plus 198 letters is 199 units in 200 bytes and is refused.
  for (const auto& c : cases) {
    // The rescue carries its text in metin and no data in veri.
    const auto decision = heal_row(c.row, {{"metin", c.rescued}, {"veri", nullptr}});
    EXPECT_EQ(decision.use, c.used) << c.row["text"] << " ← " << c.rescued.size();
    // An accepted rescue rewrites the row as done with the error cleared.
    if (decision.use) {
      EXPECT_EQ(decision.row["text"], c.rescued);
      EXPECT_EQ(decision.row["status"], "done");
      EXPECT_TRUE(decision.row["error"].is_null());
    }
  }
}

TEST(Healing, SourceMetaOnlyWhenTheRowHadNone) {
  const json veri = {{"sources", {{{"marker", "K1"}}}}, {"sourcesQuery", "kira"}, {"other", 1}};
  const auto filled = heal_row(answer_row(""), {{"metin", "Metin"}, {"veri", veri}});
  // Only sources and sourcesQuery are copied from veri into the empty meta; "other" is left out.
  EXPECT_EQ(filled.row["meta"], json({{"sources", {{{"marker", "K1"}}}}, {"sourcesQuery", "kira"}}));

  json row = answer_row("");
  row["meta"]["sources"] = {{{"marker", "K9"}}};
  const auto kept = heal_row(row, {{"metin", "Metin"}, {"veri", veri}});
  // When the row already has sources, veri is ignored as a whole, so sourcesQuery is not added
  // either.
  EXPECT_EQ(kept.row["meta"]["sources"][0]["marker"], "K9");
  EXPECT_FALSE(kept.row["meta"].contains("sourcesQuery"));
}

TEST(Healing, OnlyCandidatesAreHealedAndTheirEntriesReported) {
  json rows = json::array();
  rows.push_back({{"id", "u0"}, {"kind", "user"}, {"text", ""}});
  rows.push_back({{"id", "empty"}, {"kind", "assistant"}, {"text", ""}, {"status", "streaming"}});
  for (int i = 0; i < 31; ++i)
    rows.push_back({{"id", "a" + std::to_string(i)}, {"kind", "assistant"}, {"text", partial}, {"status", "done"}});
  const json candidates = heal_candidates(rows);
  // The user row is never a candidate, but the empty streaming answer is. Of the 31 answers with
  // text only the last 30 qualify, so a0 drops out.
  ASSERT_EQ(candidates.size(), 31u);
  EXPECT_EQ(candidates[0], "empty");
  EXPECT_EQ(candidates[1], "a1") << "the oldest answer with text is beyond the last 30";

  const json rescues = {{"a0", {{"metin", extended(50)}}},
                        {"a5", {{"metin", extended(50)}}},
                        {"a6", {{"metin", extended(10)}}},
                        {"u0", {{"metin", "kullanıcı"}}}};
  const json healed = heal_rows(rows, rescues);
  // a0 is not a candidate, a6 is only 10 longer and u0 is a user row, so only a5 is used.
  EXPECT_EQ(healed["used"], json({"a5"}));
  ASSERT_EQ(healed["updated"].size(), 1u);
  // Index 7 is a5, after u0, the empty row and a0 to a4; index 2 is a0 and stays unchanged.
  EXPECT_EQ(healed["rows"][7]["text"], extended(50));
  EXPECT_EQ(healed["rows"][2]["text"], partial);
}

TEST(ReadingRows, StreamingAnswersAndThePendingWindow) {
  const std::int64_t created = 1'765'000'000'000;
  const struct {
    json row;
    std::int64_t age_ms;
    std::string status;
    json error;
    json pending_ms;
  } cases[] = {
      {answer_row("Yarım cevap"), 500'000, "done", nullptr, nullptr},
      {answer_row(""), 149'999, "streaming", nullptr, 1},
      {answer_row(""), 150'000, "error", "Yanıt yarıda kesildi. Tekrar deneyin.", nullptr},
      {[] { json r = answer_row(""); r["error"] = "Kendi hatası"; return r; }(), 200'000, "error", "Kendi hatası", nullptr},
      {answer_row("", "error"), 1'000, "error", nullptr, nullptr},
  };
  // A streaming row with text reads as done. An empty one stays streaming with pendingMs counting
  // down to 150,000 ms of age, so 149,999 leaves 1. At 150,000 it becomes an error with a default
  // message unless it has its own. A stored error row adds no message.
  for (const auto& c : cases) {
    json row = c.row;
    row["created_at"] = "2025-12-06T05:46:40+00:00";  // == created
    const json message = message_from_row(row, created + c.age_ms);
    EXPECT_EQ(message["status"], c.status) << c.age_ms;
    EXPECT_EQ(message.value("error", json()), c.error) << c.age_ms;
    EXPECT_EQ(message.value("pendingMs", json()), c.pending_ms) << c.age_ms;
    EXPECT_EQ(message["createdAt"], created);
    // Every assistant message here gets mode "interpret".
    EXPECT_EQ(message["mode"], "interpret");
  }
}

TEST(ReadingRows, MetaBecomesMessageFields) {
  json row = answer_row("Cevap", "done");
  row["created_at"] = 5;
  row["meta"] = {{"variant", "counter"}, {"decisions", {1, 2}}, {"takvimKaydi", {{"id", "r1"}}},
                 {"siteKart", {{"durum", "tarama"}, {"taramaId", "t1"}}}};
  const json message = message_from_row(row, 10);
  EXPECT_EQ(message["variant"], "counter");
  // meta decisions surfaces as counterDecisions.
  EXPECT_EQ(message["counterDecisions"], json({1, 2}));
  EXPECT_EQ(message["takvimKaydi"]["id"], "r1");
  // A site card stuck in "tarama" shows as "analiz" with a detay text added; one stuck in "analiz"
  // gets the hata text below instead.
  EXPECT_EQ(message["siteKart"], json({{"durum", "analiz"}, {"taramaId", "t1"}, {"detay", "Rapor alınıyor"}}));

  row["meta"] = {{"siteKart", {{"durum", "analiz"}}}};
  EXPECT_EQ(message_from_row(row, 10)["siteKart"]["hata"],
            "Tarama yarıda kaldı. Adresi tekrar gönderirseniz yeniden tararım.");

  const json user = message_from_row({{"id", "u"}, {"kind", "user"}, {"text", "Soru"}, {"status", nullptr},
                                      {"context_items", {{{"kind", "decision"}}}}, {"selected_ids", nullptr},
                                      {"meta", {{"ekler", {"a.pdf"}}}}},
                                     0);
  // For a user row the null fields and status are omitted, context_items becomes contextItems and
  // ekler is lifted out of meta. No mode or createdAt appear.
  EXPECT_EQ(user, json({{"kind", "user"}, {"id", "u"}, {"text", "Soru"}, {"contextItems", {{{"kind", "decision"}}}},
                        {"ekler", {"a.pdf"}}}));
}

TEST(Recovery, OutcomeOfADroppedTurn) {
  const struct {
    std::string shown;
    std::optional<std::string> stored;
    std::string outcome;
  } cases[] = {
      {"Kısa", "Kısa ve tam cevap", "stored"},
      {"Aynı uzunluk", "Aynı uzunluk  ", "stored"},
      {"Ekranda daha uzun metin", "Kısa", "kept"},
      {"Ekranda", std::nullopt, "kept"},
      {"  ", std::nullopt, "error"},
      {"", "", "error"},
  };
  // Stored text wins when it is longer, even by trailing spaces only. Shown text is kept when it
  // is longer or nothing is stored. Blank shown text with nothing usable stored gives error.
  for (const auto& c : cases) EXPECT_EQ(recovery_outcome(c.shown, c.stored), c.outcome) << c.shown;

  EXPECT_EQ(rescued_tail("Rapor başı", "Rapor başı ve sonu"), " ve sonu");
  // When the full text does not start with the shown text, nothing is rescued.
  EXPECT_EQ(rescued_tail("Başka", "Rapor başı ve sonu"), "");
}

TEST(Recovery, Timestamps) {
  const struct {
    const char* text;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2025-12-06T05:46:40+00:00", 1'765'000'000'000},
      {"2025-12-06 08:46:40.25+03", 1'765'000'000'250},
      {"2025-12-06T05:46:40.123456Z", 1'765'000'000'123},
      {"2024-02-29", 1'709'164'800'000},
      {"dün", std::nullopt},
      {"2025-13-01T00:00:00Z", std::nullopt},
      {"2025-12-06T05:46", 1'764'999'960'000},
  };
  // Accepts a T or a space, a Z or a short offset such as +03, a date alone and minute precision.
  // 08:46:40.25+03 is 05:46:40.250 UTC, 250 ms after the second case, and a six-digit fraction
  // yields 123 ms. A month of 13 or non-date text gives nullopt.
  for (const auto& c : cases) EXPECT_EQ(parse_timestamp(c.text), c.ms) << c.text;
}

}  // namespace
