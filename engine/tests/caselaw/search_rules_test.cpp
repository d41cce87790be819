#include "doravek/caselaw/search_rules.hpp"

#include <gtest/gtest.h>

#include "doravek/caselaw/source_link.hpp"

using namespace doravek::caselaw;

namespace {

TEST(QueryYears, WhatCountsAsAYear) {
  struct row {
    const char* text;
    int from, to;  // 0: no year
  };
  const row rows[] = {
      {"2019 ve 2021 yıllarında kira tespiti", 2019, 2021},
      {"trafik kazası değer kaybı 2024", 2024, 2024},
      {"2019'da verilen bozma kararları", 2019, 2019},
      {"E. 2019/5 sayılı dosya", 0, 0},
      {"E.2019 kararı", 0, 0},
      {"K. 2021 kararı", 0, 0},
      {"2004 sayılı Kanun'un 89. maddesi", 0, 0},
      {"6100 s.k. m. 107", 0, 0},
      {"12.03.2019 tarihli karar", 0, 0},
      {"2019/1234 esas", 0, 0},
      {"2027 yılı", 0, 0},    // after this year
      {"1949 tarihli", 0, 0},
      {"123456 numaralı", 0, 0},
      {"2020 ve 2023 ile 1999", 1999, 2023},
  };
  for (const auto& r : rows) {
    const auto years = years_in_query(r.text, 2026);
    if (r.from == 0) {
      EXPECT_FALSE(years.has_value()) << r.text;
      continue;
    }
    ASSERT_TRUE(years.has_value()) << r.text;
    EXPECT_EQ(years->from, r.from) << r.text;
    EXPECT_EQ(years->to, r.to) << r.text;
  }
}

TEST(FirstStep, BoundsByChipsAndStreamEnd) {
  struct row {
    int chips, stream_end, ends_at;
  };
  const row rows[] = {
      {0, 100, 600}, {0, 3000, 3000}, {0, -1, 8000}, {1, 100, 470}, {5, 100, 1200}, {5, 9000, 8000}, {1, 5000, 5000},
  };
  for (const auto& r : rows) EXPECT_EQ(first_step_end_ms(r.chips, r.stream_end), r.ends_at) << r.chips << " " << r.stream_end;
  EXPECT_EQ(first_step_bounds(0).min_ms, 600);
  EXPECT_EQ(first_step_bounds(5).min_ms, 1200);
}

TEST(CourtFilters, MappedAndWithoutDuplicates) {
  EXPECT_EQ(map_court_filters({"bolge_adliye", "bam", "asliye_hukuk", "aile", "yargitay", "is"}),
            (std::vector<std::string>{"bam", "yerel", "yargitay"}));
}

json decision(const char* id, const char* court, const char* number) {
  return {{"id", id}, {"court", court}, {"case_number", number}};
}

std::vector<std::string> ids(const json& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d["id"]);
  return out;
}

TEST(LiveMerge, DropsKnownDecisionsAndOrdersByKind) {
  const json archive = {decision("a", "yargitay", "E. 2019/1, K. 2020/2"), decision("b", "yargitay", "E. 2018/3, K. 2018/4")};
  const json live = {decision("live-1", "yargitay", "E. 2019/1, K. 2020/2"), decision("live-2", "danistay", "E. 2017/5, K. 2017/6"),
                     decision("a", "yargitay", "")};
  EXPECT_EQ(ids(merge_live(archive, live, "keyword", json::array())), (std::vector<std::string>{"live-2", "a", "b"}));
  EXPECT_EQ(ids(merge_live(archive, live, "semantic", json::array())), (std::vector<std::string>{"a", "b", "live-2"}));
  EXPECT_EQ(ids(merge_live(archive, live, "semantic", json{"b", "live-2"})), (std::vector<std::string>{"b", "live-2", "a"}));
  // The order is the server's only for the semantic kind.
  EXPECT_EQ(ids(merge_live(archive, live, "keyword", json{"b", "live-2"})), (std::vector<std::string>{"live-2", "a", "b"}));
}

TEST(ContextLabel, CourtChamberNumberDateAndTitle) {
  const json d = {{"court", "yargitay"}, {"chamber", "4. Hukuk Dairesi"}, {"case_number", "E. 2023/4984, K. 2024/1443"},
                  {"case_date", "2024-02-12"}, {"title", "Değer kaybı"}};
  EXPECT_EQ(decision_context_label(d), "Yargıtay · 4. Hukuk Dairesi · E. 2023/4984, K. 2024/1443 · 12.02.2024 · Değer kaybı");
  EXPECT_EQ(decision_context_label(json{{"court", "bam"}}), "İstinaf (BAM)");
}

TEST(InferredFilters, YearsCourtsAndChambers) {
  const json f = inferred_filters("Yargıtay 4. HD 2023 ve 2024 değer kaybı", 2026);
  EXPECT_EQ(f["dateFrom"], "2023-01-01");
  EXPECT_EQ(f["dateTo"], "2024-12-31");
  EXPECT_EQ(f["court"], json{"yargitay"});
  EXPECT_EQ(f["chamber"], "4. Hukuk Dairesi");
  EXPECT_EQ(inferred_filters("6. Ceza Dairesi yağma", 2026)["chamber"], "6. Ceza Dairesi");
  EXPECT_TRUE(inferred_filters("kira tespiti", 2026).empty());
}

TEST(Passages, RankedByTheQuestionsWordsIgnoringPlaceholders) {
  const std::string text =
      "Davacı vekili dava dilekçesinde müvekkilinin aracında meydana gelen değer kaybının tahsilini istemiştir.\n"
      "Kısa satır.\n"
      "Mahkemece yapılan yargılama sonunda trafik kazası nedeniyle araçta oluşan değer kaybı bilirkişi raporuyla belirlenmiştir.\n"
      "Temyiz harcının davalıya yükletilmesine karar verilmesi gerekmiştir ve bu hususta başka bir şey yoktur.";
  const auto found = rank_passages(text, "[MUVEKKIL_1] trafik kazası değer kaybı", 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].index, 2u);
  EXPECT_EQ(found[1].index, 0u);
  EXPECT_TRUE(rank_passages(text, "[MUVEKKIL_1]", 3).empty());
}

TEST(SourceLink, OnlyHttpsOnKnownHostsAndFetchAddressesReplaced) {
  struct row {
    const char* url;
    const char* court;
    const char* opens;
    bool replaced;
  };
  const row rows[] = {
      {"https://karararama.yargitay.gov.tr/getDokuman?id=1186706500", "yargitay", "https://karararama.yargitay.gov.tr/", true},
      {"https://bedesten.adalet.gov.tr/emsal-karar/getDocumentContent?id=5", "yargitay", "https://karararama.yargitay.gov.tr/", true},
      {"https://bedesten.adalet.gov.tr/emsal-karar/getDocumentContent?id=5", "bam", "https://emsal.uyap.gov.tr/", true},
      {"https://emsal.uyap.gov.tr/getDokuman?id=9", "yerel", "https://emsal.uyap.gov.tr/", true},
      {"https://www.anayasa.gov.tr/tr/kararlar/1", "aym", "https://www.anayasa.gov.tr/tr/kararlar/1", false},
      {"https://hudoc.echr.coe.int/eng?i=001-1", "aihm", "https://hudoc.echr.coe.int/eng?i=001-1", false},
      {"http://karararama.yargitay.gov.tr/x", "yargitay", "", false},
      {"javascript:alert(1)", "", "", false},
      {"https://yargitay.gov.tr.example.com/x", "", "", false},
      {"https://gov.tr.example.com/x", "", "", false},
      {"https://user@karararama.yargitay.gov.tr/", "", "", false},
      {"https://evilyargitay.gov.tr/", "", "", false},
      {"", "", "", false},
  };
  for (const auto& r : rows) {
    const auto link = decide_source_link(r.url, r.court);
    EXPECT_EQ(link.url, r.opens) << r.url;
    EXPECT_EQ(link.replaced, r.replaced) << r.url;
  }
}

}  // namespace
