// The reference data the program ships with. It is used until a cached or fetched copy replaces
// it and is always reported as unverified.
#include "doravek/legaldata/snapshot.hpp"

namespace doravek::legaldata {

namespace {

constexpr const char* yasal_source = "3095 sk. m.1";
constexpr const char* kanuni_source = "3095 sk. m.2/1";
constexpr const char* ticari_source = "3095 sk. m.2/2; TCMB Reeskont ve Avans Faiz Oranları (resmî tablo)";
constexpr const char* avans_source = "TCMB Reeskont ve Avans Faiz Oranları (resmî tablo)";

std::optional<calendar_date> open_end() { return std::nullopt; }

std::vector<interest_period> builtin_interest_rates() {
  std::vector<interest_period> rates;
  const auto add = [&rates](const char* type, calendar_date start,
                            std::optional<calendar_date> end, double rate, const char* source) {
    rates.push_back(interest_period{type, start, end, rate, source});
  };
  for (const auto& [type, source] : {std::pair{"yasal", yasal_source},
                                     std::pair{"kanuni_temerrut", kanuni_source}}) {
    add(type, calendar_date(2006, 1, 1), calendar_date(2024, 5, 31), 0.09, source);
    add(type, calendar_date(2024, 6, 1), calendar_date(2026, 7, 30), 0.24, source);
    add(type, calendar_date(2026, 7, 31), open_end(), 0.31, source);
  }
  const struct {
    calendar_date start;
    std::optional<calendar_date> end;
    double rate;
  } avans[] = {
      {calendar_date(2022, 12, 31), calendar_date(2023, 6, 23), 0.1075},
      {calendar_date(2023, 6, 24), calendar_date(2023, 8, 31), 0.1675},
      {calendar_date(2023, 9, 1), calendar_date(2023, 9, 27), 0.2675},
      {calendar_date(2023, 9, 28), calendar_date(2023, 10, 31), 0.3175},
      {calendar_date(2023, 11, 1), calendar_date(2023, 11, 30), 0.3675},
      {calendar_date(2023, 12, 1), calendar_date(2023, 12, 22), 0.4175},
      {calendar_date(2023, 12, 23), calendar_date(2024, 3, 31), 0.4425},
      {calendar_date(2024, 4, 1), calendar_date(2024, 12, 27), 0.5175},
      {calendar_date(2024, 12, 28), calendar_date(2025, 3, 7), 0.4925},
      {calendar_date(2025, 3, 8), calendar_date(2025, 9, 16), 0.4425},
      {calendar_date(2025, 9, 17), calendar_date(2025, 12, 19), 0.4225},
      {calendar_date(2025, 12, 20), open_end(), 0.3975},
  };
  for (const auto& a : avans) add("avans", a.start, a.end, a.rate, avans_source);
  const struct {
    calendar_date start;
    std::optional<calendar_date> end;
    double rate;
  } ticari[] = {
      {calendar_date(2023, 1, 1), calendar_date(2023, 6, 30), 0.1075},
      {calendar_date(2023, 7, 1), calendar_date(2023, 12, 31), 0.1675},
      {calendar_date(2024, 1, 1), calendar_date(2024, 6, 30), 0.4425},
      {calendar_date(2024, 7, 1), calendar_date(2024, 12, 31), 0.5175},
      {calendar_date(2025, 1, 1), calendar_date(2025, 6, 30), 0.4925},
      {calendar_date(2025, 7, 1), calendar_date(2025, 12, 31), 0.4425},
      {calendar_date(2026, 1, 1), open_end(), 0.3975},
  };
  for (const auto& t : ticari) add("ticari_temerrut", t.start, t.end, t.rate, ticari_source);
  return rates;
}

}  // namespace

const snapshot& builtin_snapshot() {
  static const snapshot data = [] {
    snapshot s;
    s.holidays = builtin_holidays();
    s.fee_rates[2026] = {{"karar_orani", 0.06831},
                         {"pesin_orani", 0.25},
                         {"basvurma_harci", 732},
                         {"maktu_karar_harci", 732},
                         {"vekalet_suret_harci", 104}};
    s.aaut_steps[2026] = {{600'000.0, 16},    {1'200'000.0, 15},  {2'400'000.0, 14},
                          {3'600'000.0, 13},  {5'400'000.0, 11},  {7'800'000.0, 8},
                          {10'800'000.0, 5},  {14'400'000.0, 3},  {18'600'000.0, 2},
                          {std::nullopt, 1}};
    s.interest_rates = builtin_interest_rates();
    s.infaz_rules[2024] = {infaz_rule{"genel", 0.5, 12, "5275 sk. m.107/2", std::nullopt}};
    // Each ceiling with its announcement is listed in this folder's README. July–December 2020,
    // with no exact figure found in a published source, is left out, so an exit in it is refused
    // rather than capped by a neighbour's figure. July 2026 is the program's built-in value, marked
    // as not yet checked against the circular.
    s.labor[2026] = labor_constants{
        73'729.87,
        {{calendar_date(2019, 1, 1), 6'017.60},
         {calendar_date(2019, 7, 1), 6'379.86},
         {calendar_date(2020, 1, 1), 6'730.15},
         {calendar_date(2021, 1, 1), 7'638.96},
         {calendar_date(2021, 7, 1), 8'284.51},
         {calendar_date(2022, 1, 1), 10'848.59},
         {calendar_date(2022, 7, 1), 15'371.40},
         {calendar_date(2023, 1, 1), 19'982.83},
         {calendar_date(2023, 7, 1), 23'489.83},
         {calendar_date(2024, 1, 1), 35'058.58},
         {calendar_date(2024, 7, 1), 41'828.42},
         {calendar_date(2025, 1, 1), 46'655.43},
         {calendar_date(2025, 7, 1), 53'919.68},
         {calendar_date(2026, 1, 1), 64'948.77},
         {calendar_date(2026, 7, 1), 73'729.87}},
        225,
        0.5,
        0.5,
        1,
    };
    // Every earlier year of a ceiling gets its constants too, with that year's last ceiling, as the
    // backend's rows give them; otherwise the same figures read from the tables and built in would
    // make two different snapshots.
    for (const ceiling_period& p : s.labor.at(2026).kidem_tavani_donemleri) {
      if (p.from.year() >= 2026) continue;
      labor_constants year = s.labor.at(2026);
      year.kidem_tavani_30_gun = p.value;  // the periods are in order: the year's last one stays
      s.labor[p.from.year()] = year;
    }
    s.unverified = {true, true, true};
    s.verified_at = {};
    s.fetched_at_ms = 0;
    s.source = data_source::bundled;
    return s;
  }();
  return data;
}

}  // namespace doravek::legaldata
