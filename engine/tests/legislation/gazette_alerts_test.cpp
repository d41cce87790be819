#include "doravek/legislation/gazette_alerts.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace doravek::legislation;
using json = nlohmann::json;

namespace {

const std::string page = "https://www.resmigazete.gov.tr/eskiler/2026/11/20261120-1.htm";

TEST(GazetteTextLink, Cases) {
  const std::string long_excerpt = "MADDE 7 - " + std::string(380, 'a') + " son kelimeler burada yer alır ve kesik";
  struct Case {
    const char* what;
    std::string url;
    std::string excerpt;
    std::string expected;
  };
  const Case cases[] = {
      {"a PDF keeps its address", "https://www.resmigazete.gov.tr/eskiler/2026/11/20261120-1.pdf", "MADDE 1 - Değiştirilmiştir.",
       "https://www.resmigazete.gov.tr/eskiler/2026/11/20261120-1.pdf"},
      {"an excerpt not starting with the article keeps the address", page, "Kanunun 5 inci maddesi değiştirilmiştir.", page},
      {"ten units more than the start: the start only", page, "MADDE 5 - abcdefghi", page + "#:~:text=MADDE%205%20%2D"},
      {"eleven units more: start and last words, every '-' escaped", page, "MADDE 5 - abcdef-hij",
       page + "#:~:text=MADDE%205%20%2D&text=MADDE%205%20%2D,5%20%2D%20abcdef%2Dhij"},
      {"the en dash the Gazette prints", page, "MADDE 12 \xE2\x80\x93 Bu", page + "#:~:text=MADDE%2012%20%E2%80%93"},
      {"spaces collapsed, an older fragment replaced", page + "#ust", "MADDE  3 -\n kısa",
       page + "#:~:text=MADDE%203%20%2D"},
      {"400 units or more: the last (maybe cut) word dropped, then the last 50 from a blank", page, long_excerpt,
       page + "#:~:text=MADDE%207%20%2D&text=MADDE%207%20%2D,son%20kelimeler%20burada%20yer%20al%C4%B1r%20ve"},
  };
  for (const auto& c : cases) EXPECT_EQ(gazette_text_link(c.url, c.excerpt), c.expected) << c.what;
}

json link(const std::string& item, const std::string& date, const std::string& category, json statute_id, const std::string& law,
          json article, const std::string& kind = "degisiklik", json excerpt = nullptr, json code = nullptr) {
  return {{"item_id", item}, {"statute_id", statute_id}, {"law_number", law}, {"law_code", code}, {"law_name", nullptr},
          {"article_number", article}, {"change_kind", kind}, {"excerpt", excerpt},
          {"rg_items", {{"id", item}, {"rg_date", date}, {"rg_no", "33000"}, {"title", "Kanun " + item}, {"url", page}, {"category", category}}}};
}

std::vector<std::string> item_ids(const json& result) {
  std::vector<std::string> ids;
  for (const auto& a : result["alerts"]) ids.push_back(a["itemId"].get<std::string>() + (a["savedHit"].get<bool>() ? "*" : ""));
  return ids;
}

TEST(GazetteAlerts, LabourActItemWithoutArticleRowOnlyWhenLawOrStarred) {
  const json rows = json::array({link("law", "2026-11-01", "KANUN", nullptr, "4857", nullptr),
                                 link("decree", "2026-11-02", "Kanun Hükmünde Kararname", nullptr, "4857", "17"),
                                 link("rule", "2026-11-03", "YÖNETMELİK", nullptr, "4857", "17")});
  EXPECT_EQ(item_ids(gazette_alerts(rows, json::array(), json::array(), 20)), (std::vector<std::string>{"decree", "law"}));
  const json stars = json::array({{{"statute_id", "s-isk-18"}, {"law_number", "4857"}}});
  EXPECT_EQ(item_ids(gazette_alerts(rows, json::array(), stars, 20)), (std::vector<std::string>{"rule*", "decree*", "law*"}));
}

TEST(GazetteAlerts, GroupsPerItemAndLawStarredFirstNewestNextAndCountsDismissed) {
  const json rows = json::array({
      link("a", "2026-10-01", "KANUN", "s-tck-81", "5237", "81", "degisiklik", "MADDE 1 - deneme"),
      link("b", "2026-11-10", "YÖNETMELİK", "s-tbk-1", "6098", "1"),
      link("a", "2026-10-01", "KANUN", "s-tck-82", "5237", "82", "ek", nullptr, "TCK"),
      link("a", "2026-10-01", "KANUN", nullptr, "6100", nullptr, "mulga"),
      link("c", "2026-11-20", "KANUN", "s-hmk-1", "6100", "1"),
      link("c", "2026-11-20", "KANUN", "s-hmk-2", "6100", "2"),
  });
  const json stars = json::array({{{"statute_id", "s-tck-82"}, {"law_number", "5237"}}});
  const json result = gazette_alerts(rows, json::array({"c"}), stars, 20);
  EXPECT_EQ(item_ids(result), (std::vector<std::string>{"a*", "b", "a"}));
  EXPECT_EQ(result["dismissedItemIds"], json::array({"c"}));
  const json& first = result["alerts"][0];
  EXPECT_EQ(first["lawCode"], "TCK");
  ASSERT_EQ(first["refs"].size(), 2u);
  EXPECT_EQ(first["refs"][1]["changeKind"], "ek");
  EXPECT_EQ(first["excerpt"], "MADDE 1 - deneme");
  EXPECT_EQ(first["link"], page + "#:~:text=MADDE%201%20%2D");
  EXPECT_EQ(item_ids(gazette_alerts(rows, json::array(), stars, 2)), (std::vector<std::string>{"a*", "c"}));
}

TEST(GazetteAlerts, MalformedRowsAreSkipped) {
  const json rows = json::array({json(), "x", {{"rg_items", "x"}}, {{"rg_items", {{"id", 3}}}}, link("ok", "2026-11-01", "KANUN", nullptr, "1", nullptr)});
  EXPECT_EQ(item_ids(gazette_alerts(rows, json::array({nullptr}), json::array({1, nullptr}), 20)), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(gazette_alerts(json::object(), json(), json(), 5)["alerts"].empty());
}

}  // namespace
