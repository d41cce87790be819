#include "doravek/legaldata/snapshot.hpp"

#include <gtest/gtest.h>

namespace doravek::legaldata {
namespace {

using nlohmann::json;

calendar_date d(int y, unsigned m, unsigned day) { return calendar_date(y, m, day); }

TEST(BuiltinSnapshot, CarriesTheShippedFigures) {
  const snapshot& s = builtin_snapshot();
  EXPECT_EQ(s.source, data_source::bundled);
  EXPECT_EQ(s.fetched_at_ms, 0);
  EXPECT_TRUE(s.unverified.fees && s.unverified.aaut && s.unverified.labor);
  EXPECT_FALSE(s.verified_at.fees || s.verified_at.aaut || s.verified_at.interest ||
               s.verified_at.infaz || s.verified_at.labor);

  EXPECT_EQ(s.fee_rates.at(2026), (fee_rate_table{{"karar_orani", 0.06831},
                                                  {"pesin_orani", 0.25},
                                                  {"basvurma_harci", 732},
                                                  {"maktu_karar_harci", 732},
                                                  {"vekalet_suret_harci", 104}}));

  const std::vector<std::pair<double, double>> brackets = {
      {600000, 16},   {1200000, 15},  {2400000, 14},  {3600000, 13},  {5400000, 11},
      {7800000, 8},   {10800000, 5},  {14400000, 3},  {18600000, 2}};
  const auto& steps = s.aaut_steps.at(2026);
  ASSERT_EQ(steps.size(), brackets.size() + 1);
  for (std::size_t i = 0; i < brackets.size(); ++i) {
    EXPECT_EQ(steps[i].upper_limit, brackets[i].first) << i;
    EXPECT_EQ(steps[i].percentage, brackets[i].second) << i;
  }
  EXPECT_FALSE(steps.back().upper_limit);
  EXPECT_EQ(steps.back().percentage, 1);

  const auto& infaz = s.infaz_rules.at(2024);
  ASSERT_EQ(infaz.size(), 1u);
  EXPECT_EQ(infaz[0].kategori, "genel");
  EXPECT_EQ(infaz[0].kosullu_saliverme_orani, 0.5);
  EXPECT_EQ(infaz[0].denetimli_kapi_ay, 12);
  EXPECT_EQ(infaz[0].legal_ref, "5275 sk. m.107/2");

  const labor_constants& labor = s.labor.at(2026);
  EXPECT_EQ(labor.kidem_tavani_30_gun, 73729.87);
  EXPECT_EQ(labor.aylik_calisma_saati, 225);
  EXPECT_EQ(labor.fazla_mesai_zam_orani, 0.5);
  EXPECT_EQ(labor.hafta_tatili_zam_orani, 0.5);
  EXPECT_EQ(labor.genel_tatil_zam_orani, 1);
  const std::vector<std::pair<calendar_date, double>> periods = {
      {d(2019, 1, 1), 6017.60},   {d(2019, 7, 1), 6379.86},   {d(2020, 1, 1), 6730.15},
      {d(2021, 1, 1), 7638.96},   {d(2021, 7, 1), 8284.51},   {d(2022, 1, 1), 10848.59},
      {d(2022, 7, 1), 15371.40},  {d(2023, 1, 1), 19982.83},  {d(2023, 7, 1), 23489.83},
      {d(2024, 1, 1), 35058.58},  {d(2024, 7, 1), 41828.42},  {d(2025, 1, 1), 46655.43},
      {d(2025, 7, 1), 53919.68},  {d(2026, 1, 1), 64948.77},  {d(2026, 7, 1), 73729.87}};
  ASSERT_EQ(labor.kidem_tavani_donemleri.size(), periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    EXPECT_EQ(labor.kidem_tavani_donemleri[i].from, periods[i].first);
    EXPECT_EQ(labor.kidem_tavani_donemleri[i].value, periods[i].second);
  }

  // Holidays: both shipped years, half days only on the eves.
  int half_days = 0;
  for (const auto& [date, h] : s.holidays) {
    EXPECT_TRUE(date.year() == 2026 || date.year() == 2027);
    EXPECT_EQ(h.half, h.name.find("arefesi") != std::string::npos) << date.iso();
    half_days += h.half;
  }
  EXPECT_EQ(half_days, 6);
  EXPECT_EQ(s.holidays.size(), 33u);  // 17 in 2026, 16 in 2027
}

TEST(BuiltinSnapshot, InterestPeriodsFollowEachOtherWithoutGapsOrOverlaps) {
  // A typo in one boundary leaves a day without a rate or with two; the rate table per type must
  // run day after day up to one open period.
  const struct {
    const char* type;
    calendar_date first_start;
    std::vector<double> rates;
  } types[] = {
      {"yasal", d(2006, 1, 1), {0.09, 0.24, 0.31}},
      {"kanuni_temerrut", d(2006, 1, 1), {0.09, 0.24, 0.31}},
      {"avans", d(2022, 12, 31),
       {0.1075, 0.1675, 0.2675, 0.3175, 0.3675, 0.4175, 0.4425, 0.5175, 0.4925, 0.4425, 0.4225, 0.3975}},
      {"ticari_temerrut", d(2023, 1, 1), {0.1075, 0.1675, 0.4425, 0.5175, 0.4925, 0.4425, 0.3975}},
  };
  const auto& rates = builtin_snapshot().interest_rates;
  for (const auto& t : types) {
    std::vector<interest_period> rows;
    for (const auto& p : rates)
      if (p.type == t.type) rows.push_back(p);
    ASSERT_EQ(rows.size(), t.rates.size()) << t.type;
    EXPECT_EQ(rows.front().period_start, t.first_start) << t.type;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].rate, t.rates[i]) << t.type << " " << i;
      EXPECT_FALSE(rows[i].source.empty());
      if (i + 1 < rows.size()) {
        ASSERT_TRUE(rows[i].period_end) << t.type << " " << i;
        EXPECT_EQ(rows[i].period_end->plus(day_count(1)), rows[i + 1].period_start) << t.type << " " << i;
      } else {
        EXPECT_FALSE(rows[i].period_end) << t.type;
      }
    }
    EXPECT_FALSE(is_estimated(rates, t.type));
  }
  // The boundaries the calculators hinge on.
  EXPECT_EQ(rates[1].period_start, d(2024, 6, 1));
  EXPECT_EQ(rates[2].period_start, d(2026, 7, 31));
}

TEST(YearPickers, GreatestYearNotAfterTheRequestedOne) {
  struct pick_case {
    std::vector<int> years;
    int requested, expected;
  } const cases[] = {
      {{2026}, 2025, 2026},              // nothing earlier: the first year present
      {{2026}, 2027, 2026},              // later years use the latest known tariff
      {{2024, 2026}, 2025, 2024},
      {{2024, 2026}, 2026, 2026},
      {{2025, 2024, 2026}, 2030, 2026},  // order of the keys does not matter
      {{}, 2031, 2031},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_year(c.years, c.requested), c.expected) << c.requested;

  const snapshot& s = builtin_snapshot();
  EXPECT_EQ(fee_year(s, 2025), 2026);
  EXPECT_EQ(fee_year(s, 2027), 2026);
  EXPECT_EQ(aaut_year(s, 2020), 2026);
  EXPECT_EQ(labor_year(s, 2028), 2026);
}

// Periods from the backend need not be half years: one holds until the next starts, at most to the
// end of its half year.
TEST(SeveranceCeiling, APeriodHoldsUntilTheNextOrItsHalfYearEnds) {
  labor_constants c;
  c.kidem_tavani_donemleri = {{d(2027, 1, 1), 100}, {d(2027, 3, 1), 110}, {d(2027, 7, 1), 120}, {d(2028, 7, 1), 140}};
  struct ceiling_case {
    calendar_date day;
    std::optional<double> value;
  } const cases[] = {
      {d(2026, 12, 31), std::nullopt}, {d(2027, 1, 1), 100},         {d(2027, 2, 28), 100},
      {d(2027, 3, 1), 110},            {d(2027, 6, 30), 110},          {d(2027, 7, 1), 120},
      {d(2027, 12, 31), 120},          {d(2028, 1, 1), std::nullopt}, {d(2028, 6, 30), std::nullopt},
      {d(2028, 7, 1), 140},            {d(2028, 12, 31), 140},         {d(2029, 1, 1), std::nullopt},
  };
  for (const auto& k : cases) {
    const auto ceiling = severance_ceiling_at(c, k.day);
    EXPECT_EQ(ceiling ? std::optional<double>(ceiling->value) : std::nullopt, k.value) << k.day.iso();
  }
  EXPECT_FALSE(severance_ceiling_at(labor_constants{}, d(2026, 1, 1)));
}

TEST(InterestRates, EstimatesAndLabels) {
  const std::vector<interest_period> rates = {
      {"yasal", d(2026, 1, 1), std::nullopt, 0.3, "3095 sk. m.1"},
      {"avans", d(2026, 1, 1), std::nullopt, 0.4, "TCMB (TAHMİN)"},
      {"ticari_temerrut", d(2026, 1, 1), std::nullopt, 0.4, "Tahmini oran"},
  };
  EXPECT_FALSE(is_estimated(rates, "yasal"));
  EXPECT_TRUE(is_estimated(rates, "avans"));
  EXPECT_TRUE(is_estimated(rates, "ticari_temerrut"));
  EXPECT_FALSE(is_estimated(rates, "kanuni_temerrut"));
  EXPECT_EQ(interest_type_label("kanuni_temerrut"), "Kanuni temerrüt faizi (3095 sk. m.2/1)");
  EXPECT_EQ(interest_type_label("avans"), "TCMB kısa vadeli avans faizi");
  EXPECT_EQ(interest_type_label("bilinmeyen"), "");
}

// Rows as the backend returns them: numeric columns partly as strings, one estimate, a July
// severance ceiling next to the January one.
json backend_tables() {
  return json::parse(R"json({
    "legal_holidays": [
      {"date": "2028-01-01", "name": "Yılbaşı", "half": false},
      {"date": "2028-10-28", "name": "Cumhuriyet Bayramı arefesi", "half": true},
      {"date": "kötü", "name": "x", "half": false}
    ],
    "legal_fee_rates": [
      {"year": 2027, "key": "karar_orani", "value": "0.07", "source": "492 sk. tarifesi", "verified_at": "2027-01-05T09:00:00+00:00"},
      {"year": 2027, "key": "basvurma_harci", "value": 800, "source": "492 sk. tarifesi", "verified_at": "2027-01-03T09:00:00+00:00"}
    ],
    "legal_aaut_tariff": [
      {"year": 2027, "step_order": 2, "upper_limit": null, "percentage": 10, "source": "AAÜT (tahmin)", "verified_at": "2027-01-01"},
      {"year": 2027, "step_order": 1, "upper_limit": "700000", "percentage": 17, "source": "AAÜT", "verified_at": null}
    ],
    "legal_interest_rates": [
      {"type": "yasal", "period_start": "2027-01-01", "period_end": null, "rate": "0.3", "source": "3095 sk. m.1 (tahmin)", "verified_at": "2027-01-02"}
    ],
    "legal_infaz_rules": [],
    "legal_labor_constants": [
      {"year": 2027, "key": "kidem_tavani_30gun", "value": 80000, "valid_from": "2027-01-01", "source": "HMB", "verified_at": "2027-01-02"},
      {"year": 2027, "key": "kidem_tavani_30gun", "value": 90000, "valid_from": "2027-07-01", "source": "HMB", "verified_at": "2027-07-02"},
      {"year": 2028, "key": "kidem_tavani_30gun", "value": 95000, "valid_from": null, "source": "HMB", "verified_at": "2028-01-02"},
      {"year": 2027, "key": "aylik_calisma_saati", "value": 220, "valid_from": null, "source": "4857 sk.", "verified_at": "2027-01-02"}
    ]
  })json");
}

TEST(SnapshotFromTables, BuildsEveryPartFromTheRows) {
  const auto s = snapshot_from_tables(backend_tables(), 1'800'000'000'000);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->source, data_source::server);
  EXPECT_EQ(s->fetched_at_ms, 1'800'000'000'000);

  ASSERT_EQ(s->holidays.size(), 2u);
  EXPECT_TRUE(s->holidays.at(d(2028, 10, 28)).half);
  EXPECT_FALSE(s->holidays.at(d(2028, 1, 1)).half);

  EXPECT_EQ(s->fee_rates.at(2027).at("karar_orani"), 0.07);
  EXPECT_EQ(s->fee_rates.at(2027).at("basvurma_harci"), 800);
  EXPECT_EQ(fee_year(*s, 2026), 2027);

  const auto& steps = s->aaut_steps.at(2027);  // ordered by step_order, not by row order
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].upper_limit, 700000);
  EXPECT_EQ(steps[0].percentage, 17);
  EXPECT_FALSE(steps[1].upper_limit);

  ASSERT_EQ(s->interest_rates.size(), 1u);
  EXPECT_EQ(s->interest_rates[0].rate, 0.3);
  EXPECT_TRUE(is_estimated(s->interest_rates, "yasal"));

  EXPECT_EQ(s->infaz_rules, builtin_snapshot().infaz_rules);  // empty table: the built-in row

  // Two ceilings in 2027: the year takes the July one; every ceiling becomes a period, shared by
  // all years; a ceiling without a start date starts on 1 January of its year.
  const labor_constants& y2027 = s->labor.at(2027);
  EXPECT_EQ(y2027.kidem_tavani_30_gun, 90000);
  EXPECT_EQ(y2027.aylik_calisma_saati, 220);
  EXPECT_EQ(y2027.fazla_mesai_zam_orani, 0.5);  // missing key: the built-in constant
  ASSERT_EQ(y2027.kidem_tavani_donemleri.size(), 3u);
  EXPECT_EQ(y2027.kidem_tavani_donemleri[1].from, d(2027, 7, 1));
  EXPECT_EQ(y2027.kidem_tavani_donemleri[2].from, d(2028, 1, 1));
  EXPECT_EQ(s->labor.at(2028).kidem_tavani_donemleri.size(), 3u);
  EXPECT_EQ(s->labor.at(2028).aylik_calisma_saati, 225);
  EXPECT_EQ(severance_ceiling_at(y2027, d(2027, 8, 15))->value, 90000);

  EXPECT_FALSE(s->unverified.fees);
  EXPECT_TRUE(s->unverified.aaut);  // one row is an estimate
  EXPECT_FALSE(s->unverified.labor);
  EXPECT_EQ(s->verified_at.fees, "2027-01-03T09:00:00+00:00");  // the earliest
  EXPECT_FALSE(s->verified_at.aaut);                              // one row lacks it
  EXPECT_EQ(s->verified_at.interest, "2027-01-02");
  EXPECT_FALSE(s->verified_at.infaz);                             // empty table
  EXPECT_EQ(s->verified_at.labor, "2027-01-02");
}

TEST(SnapshotFromTables, FailedTablesKeepOrFallBack) {
  // Holidays, fees or the tariff missing: no new snapshot at all.
  for (const char* essential : {"legal_holidays", "legal_fee_rates", "legal_aaut_tariff"}) {
    json tables = backend_tables();
    tables[essential] = nullptr;
    EXPECT_FALSE(snapshot_from_tables(tables, 1)) << essential;
    tables.erase(essential);
    EXPECT_FALSE(snapshot_from_tables(tables, 1)) << essential;
  }
  EXPECT_FALSE(snapshot_from_tables(json::array(), 1));

  // Rates, execution rules or labour constants missing: the built-in values, flagged.
  json tables = backend_tables();
  tables.erase("legal_interest_rates");
  tables["legal_infaz_rules"] = nullptr;
  tables["legal_labor_constants"] = "hata";
  const auto s = snapshot_from_tables(tables, 5);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->interest_rates.size(), builtin_snapshot().interest_rates.size());
  EXPECT_EQ(s->infaz_rules, builtin_snapshot().infaz_rules);
  EXPECT_EQ(s->labor.at(2026).kidem_tavani_30_gun, 73729.87);
  EXPECT_TRUE(s->unverified.labor);
  EXPECT_FALSE(s->verified_at.interest || s->verified_at.infaz || s->verified_at.labor);
}

TEST(SnapshotCache, RoundTripsAndFillsGapsFromTheBuiltinData) {
  const auto server = snapshot_from_tables(backend_tables(), 42);
  ASSERT_TRUE(server);
  const json cache = json::parse(to_cache_json(*server).dump());
  EXPECT_FALSE(cache.contains("source"));
  ASSERT_TRUE(cache["holidays"].is_array());
  const auto back = snapshot_from_cache(cache);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->source, data_source::cache);
  EXPECT_EQ(to_cache_json(*back), to_cache_json(*server));

  json partial = cache;
  for (const char* key : {"interestRates", "infazRules", "laborConstants", "unverified", "verifiedAt"})
    partial.erase(key);
  const auto filled = snapshot_from_cache(partial);
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->interest_rates.size(), builtin_snapshot().interest_rates.size());
  EXPECT_EQ(filled->labor.at(2026).kidem_tavani_30_gun, 73729.87);
  EXPECT_TRUE(filled->unverified.fees && filled->unverified.aaut && filled->unverified.labor);
  EXPECT_FALSE(filled->verified_at.fees);
  EXPECT_EQ(filled->fee_rates.at(2027).at("karar_orani"), 0.07);

  for (const char* bad : {R"("metin")", "[]", "null", R"({"holidays": {}, "feeRates": {}, "aautSteps": {}})",
                          R"({"feeRates": {}, "aautSteps": {}})"})
    EXPECT_FALSE(snapshot_from_cache(json::parse(bad))) << bad;
}

TEST(SnapshotCache, SkipsEntriesThatDoNotParse) {
  // Local storage is outside input: a damaged entry is dropped, the rest of the cache still counts.
  const auto s = snapshot_from_cache(json::parse(R"json({
    "holidays": [{"date": "2026-13-01"}, {"date": 5}, "x", {"date": "2026-05-01", "name": 7, "half": "evet"}],
    "feeRates": {"abc": {"k": 1}, "2026": {"k": "x", "m": " 2.5 "}, "2027": []},
    "aautSteps": {"2026": [{"percentage": "a"}, {"upperLimit": 100, "percentage": 2}], "x": 5},
    "interestRates": [{"type": "yasal"}, {"type": "yasal", "periodStart": "2026-01-01", "rate": "0.5"}],
    "laborConstants": {"2026": {"kidemTavani30Gun": "abc"}, "2027": 3},
    "fetchedAt": "dün"
  })json"));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->holidays.size(), 1u);
  EXPECT_EQ(s->holidays.at(d(2026, 5, 1)), (holiday{"", false}));
  EXPECT_EQ(s->fee_rates, (std::map<int, fee_rate_table>{{2026, {{"m", 2.5}}}}));
  ASSERT_EQ(s->aaut_steps.size(), 1u);
  ASSERT_EQ(s->aaut_steps.at(2026).size(), 1u);
  EXPECT_EQ(s->aaut_steps.at(2026)[0].upper_limit, 100);
  ASSERT_EQ(s->interest_rates.size(), 1u);
  EXPECT_FALSE(s->interest_rates[0].period_end);
  EXPECT_EQ(s->labor.size(), 1u);
  EXPECT_EQ(s->labor.at(2026).kidem_tavani_30_gun, 73729.87);
  EXPECT_EQ(s->fetched_at_ms, 0);
}

TEST(SnapshotJson, ShowsHolidaysByDateAndTheSource) {
  const json j = to_json(builtin_snapshot());
  EXPECT_EQ(j["source"], "bundled");
  EXPECT_EQ(j["holidays"]["2026-10-28"], (json{{"name", "Cumhuriyet Bayramı arefesi"}, {"half", true}}));
  EXPECT_EQ(j["aautSteps"]["2026"].back(), (json{{"upperLimit", nullptr}, {"percentage", 1}}));
  EXPECT_EQ(j["interestRates"][2]["periodEnd"], nullptr);
  EXPECT_EQ(j["laborConstants"]["2026"]["kidemTavaniDonemleri"].back()["from"], "2026-07-01");

  // The parts read back the way the calculators hand them in.
  EXPECT_EQ(holidays_from_rows(j["holidays"]), builtin_snapshot().holidays);
  EXPECT_EQ(interest_rates_from_json(j["interestRates"]), builtin_snapshot().interest_rates);
  EXPECT_EQ(labor_constants_from_json(j["laborConstants"]["2026"]), builtin_snapshot().labor.at(2026));
}

TEST(Refresh, DueForBuiltinDataAndOncePerDayOtherwise) {
  snapshot s = builtin_snapshot();
  EXPECT_TRUE(refresh_due(s, 0));
  s.source = data_source::server;
  s.fetched_at_ms = 1'000'000;
  EXPECT_FALSE(refresh_due(s, 1'000'000 + refresh_interval_ms - 1));
  EXPECT_TRUE(refresh_due(s, 1'000'000 + refresh_interval_ms));
  s.source = data_source::cache;
  EXPECT_FALSE(refresh_due(s, 1'000'000 + 3'600'000));
}

}  // namespace
}  // namespace doravek::legaldata
