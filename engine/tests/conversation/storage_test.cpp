/*
 * Tests the storage helpers that turn search filters into stable signature strings, shrink a
 * result snapshot before it is written, and rotate earlier draft texts into a bounded version
 * list. Each test builds nlohmann::json values inline and checks the returned json or string, so
 * the expected values define the key order, size limits and version rules.
 */
#include "doravek/conversation/storage.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace doravek::conversation;
using nlohmann::json;

namespace {

TEST(FilterSignature, StableAcrossKeyOrderAndEmptyValues) {
  // Each row pairs a filter with its signature. Null gives the empty string and object keys come
  // out sorted. Members whose value is null or an empty array are dropped at any depth, strings
  // lose their quotes, and 3.0 prints as 3.
  const struct {
    json value;
    const char* signature;
  } cases[] = {
      {nullptr, ""},
      {json::array(), "[]"},
      {{"yargitay", "danistay"}, "[yargitay,danistay]"},
      {{{"court", {"yargitay"}}, {"category", json::array()}, {"chamber", nullptr}, {"dateFrom", "2020-01-01"}},
       "{court:[yargitay],dateFrom:2020-01-01}"},
      {{{"b", 2}, {"a", true}, {"c", 1.5}, {"d", 3.0}, {"e", {{"z", 1}, {"y", json::array()}}}},
       "{a:true,b:2,c:1.5,d:3,e:{z:1}}"},
      {"metin", "metin"},
      {-7, "-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_signature(c.value), c.signature) << c.value;
  EXPECT_EQ(search_signature("kira artışı", {{"court", {"yargitay"}}}), "kira artışı|{court:[yargitay]}");
  EXPECT_EQ(filter_signature(json::parse(R"({"outcome":"red","court":["a"]})")),
            filter_signature(json::parse(R"({"court":["a"],"outcome":"red","category":[]})")));
}

// Builds one result whose content length the caller picks, with a 5000-character summary and a
// non-empty later_history, so each slimming rule has something to cut.
json result(const std::string& id, std::size_t content_size) {
  return {{"id", id},
          {"content", std::string(content_size, 'c')},
          {"summary", std::string(5000, 's')},
          {"legal_principle", "ilke"},
          {"later_history", {1, 2, 3}},
          {"title", "Karar"}};
}

TEST(Snapshot, ResultsAreSlimmed) {
  const auto slim = slim_snapshot({{"sonuclar", {result("live-1", 25'000), result("abc", 100)}}});
  ASSERT_TRUE(slim.has_value());
  const json& results = (*slim)["sonuclar"];
  // The 25 000-character content is cut to 20 000, but the second result's 100-character content
  // comes back empty. The summary is cut to 4000 and later_history is emptied, while title and
  // legal_principle pass through.
  EXPECT_EQ(results[0]["content"].get<std::string>().size(), 20'000u);
  EXPECT_EQ(results[1]["content"], "");
  EXPECT_EQ(results[0]["summary"].get<std::string>().size(), 4000u);
  EXPECT_EQ(results[0]["legal_principle"], "ilke");
  EXPECT_EQ(results[0]["later_history"], json::array());
  EXPECT_EQ(results[0]["title"], "Karar");
}

TEST(Snapshot, CutToTwentyOrNotWritten) {
  // 50 live results of about 20 000 characters each: one million characters in all.
  json many = json::array();
  for (int i = 0; i < 50; ++i) many.push_back(result("live-" + std::to_string(i), 20'000));
  const auto cut = slim_snapshot({{"sonuclar", many}});
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ((*cut)["sonuclar"].size(), 20u);

  // Twenty results with long titles stay over the limit after the cut.
  json heavy = json::array();
  for (int i = 0; i < 30; ++i) heavy.push_back({{"id", "x"}, {"title", std::string(46'000, 't')}});
  // Thirty titles of 46 000 units still leave 920 000 units once the list is cut to twenty, so
  // slim_snapshot returns nullopt rather than a snapshot.
  EXPECT_FALSE(slim_snapshot({{"sonuclar", heavy}}).has_value());

  // The limit counts UTF-16 units: 30 titles of 29 000 "ğ" are 870 000 units but 1.74 MB.
  json turkish = json::array();
  std::string title;
  for (int i = 0; i < 29'000; ++i) title += "ğ";
  for (int i = 0; i < 30; ++i) turkish.push_back({{"id", "x"}, {"title", title}});
  // Nothing is cut here, so the limit sits above 870 000 units of titles.
  const auto kept = slim_snapshot({{"sonuclar", turkish}});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ((*kept)["sonuclar"].size(), 30u);
}

TEST(DraftVersions, StoredDraftKeptWhenSuperseded) {
  const json stored = {{"draftText", "Eski metin"}, {"draftVersion", 2},
                       {"draftSurumler", {{{"v", 1}, {"text", "İlk"}, {"at", 10}}}}};
  // A list is written only when incoming has a newer numeric draftVersion with changed text and
  // the stored text is not blank. The stored text then goes to the front, tagged with the stored
  // version and the now argument (99) as at.
  const struct {
    json stored, incoming;
    json versions;  // null: no list written
  } cases[] = {
      {stored, {{"draftText", "Yeni"}, {"draftVersion", 3}},
       {{{"v", 2}, {"text", "Eski metin"}, {"at", 99}}, {{"v", 1}, {"text", "İlk"}, {"at", 10}}}},
      // same text, not newer, blank stored text: the list is only carried forward
      {stored, {{"draftText", "Eski metin"}, {"draftVersion", 3}}, stored["draftSurumler"]},
      {stored, {{"draftText", "Yeni"}, {"draftVersion", 2}}, stored["draftSurumler"]},
      {{{"draftText", "  "}, {"draftVersion", 1}}, {{"draftText", "Yeni"}, {"draftVersion", 2}}, nullptr},
      {{{"draftText", "Eski"}, {"draftVersion", "1"}}, {{"draftText", "Yeni"}, {"draftVersion", 2}}, nullptr},
      {stored, {{"savedAsDraft", true}}, nullptr},  // not a draft update
  };
  for (const auto& c : cases) {
    const json next = rotate_draft_versions(c.stored, c.incoming, 99);
    EXPECT_EQ(next.value("draftSurumler", json()), c.versions) << c.incoming;
    // draftText always ends up as the incoming value, or absent when incoming has none.
    EXPECT_EQ(next.value("draftText", json()), c.incoming.value("draftText", json()));
  }

  // There are ten versions, newest first, plus the stored eleventh. The list is capped at ten, so
  // version 11 enters at the front and version 1 falls off the end.
  json ten = json::array();
  for (int v = 10; v >= 1; --v) ten.push_back({{"v", v}, {"text", "t"}, {"at", v}});
  const json next = rotate_draft_versions({{"draftText", "on bir"}, {"draftVersion", 11}, {"draftSurumler", ten}},
                                          {{"draftText", "on iki"}, {"draftVersion", 12}}, 99);
  ASSERT_EQ(next["draftSurumler"].size(), 10u);
  EXPECT_EQ(next["draftSurumler"][0]["v"], 11);
  EXPECT_EQ(next["draftSurumler"][9]["v"], 2);
}

}  // namespace
