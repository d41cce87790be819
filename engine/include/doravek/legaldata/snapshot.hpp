#pragma once
// The legal reference data the calculators and the deadline arithmetic run on: holidays, court-fee
// rates, the attorney-fee tariff, interest-rate periods, sentence-execution ratios and labour
// constants. One snapshot is a complete, immutable value; the interface keeps the current one
// (built-in → local cache → backend) and hands it, or parts of it, to the engine.
//
// JSON forms (field names as the interface uses them):
//   snapshot (to_json):   {holidays: {"YYYY-MM-DD": {name, half}}, feeRates: {"2026": {key: n}},
//                          aautSteps: {"2026": [{upperLimit: n|null, percentage: n}]},
//                          interestRates: [{type, periodStart, periodEnd|null, rate, source}],
//                          infazRules: {"2024": [{kategori, kosulluSalivermeOrani,
//                                                 denetimliKapiAy, legalRef, notlar}]},
//                          laborConstants: {"2026": {kidemTavani30Gun, kidemTavaniDonemleri:
//                                                    [{from, value}], aylikCalismaSaati,
//                                                    fazlaMesaiZamOrani, haftaTatiliZamOrani,
//                                                    genelTatilZamOrani}]},
//                          unverified: {fees, aaut, labor}, verifiedAt: {fees, aaut, interest,
//                          infaz, labor}, fetchedAt: ms, source: "bundled"|"cache"|"server"}
//   cache (to_cache_json): the same without `source`, holidays as [{date, name, half}].
//   backend tables (snapshot_from_tables): {legal_holidays: rows, legal_fee_rates: rows, ...},
//                          each value the table's rows as the backend returns them, or absent /
//                          null when reading that table failed.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/legaldata/holidays.hpp"

namespace doravek::legaldata {

using fee_rate_table = std::map<std::string, double>;  // karar_orani, pesin_orani, ... → value

struct tariff_step {
  std::optional<double> upper_limit;  // TL; none for the open top bracket
  double percentage = 0;              // in percent: 16 means 16 %
  friend bool operator==(const tariff_step&, const tariff_step&) = default;
};

struct interest_period {
  std::string type;  // yasal, kanuni_temerrut, ticari_temerrut, avans
  calendar_date period_start{1970, 1, 1};
  std::optional<calendar_date> period_end;  // none: still in force
  double rate = 0;                          // fraction per year: 0.24 means 24 %
  std::string source;
  friend bool operator==(const interest_period&, const interest_period&) = default;
};

struct infaz_rule {
  std::string kategori;
  double kosullu_saliverme_orani = 0;
  int denetimli_kapi_ay = 0;
  std::optional<std::string> legal_ref;
  std::optional<std::string> notlar;
  friend bool operator==(const infaz_rule&, const infaz_rule&) = default;
};

// Severance-pay ceiling per 30 days, valid from `from`.
struct ceiling_period {
  calendar_date from{1970, 1, 1};
  double value = 0;
  friend bool operator==(const ceiling_period&, const ceiling_period&) = default;
};

struct labor_constants {
  double kidem_tavani_30_gun = 0;
  std::vector<ceiling_period> kidem_tavani_donemleri;  // sorted by `from`
  double aylik_calisma_saati = 0;
  double fazla_mesai_zam_orani = 0;
  double hafta_tatili_zam_orani = 0;
  double genel_tatil_zam_orani = 0;
  friend bool operator==(const labor_constants&, const labor_constants&) = default;
};

struct unverified_flags {
  bool fees = true;
  bool aaut = true;
  bool labor = true;
};

// Earliest verification timestamp of each table, as the backend wrote it.
struct verified_dates {
  std::optional<std::string> fees, aaut, interest, infaz, labor;
};

enum class data_source { bundled, cache, server };

struct snapshot {
  holiday_map holidays;
  std::map<int, fee_rate_table> fee_rates;
  std::map<int, std::vector<tariff_step>> aaut_steps;
  std::vector<interest_period> interest_rates;
  std::map<int, std::vector<infaz_rule>> infaz_rules;
  std::map<int, labor_constants> labor;
  unverified_flags unverified;
  verified_dates verified_at;
  std::int64_t fetched_at_ms = 0;
  data_source source = data_source::bundled;
};

inline constexpr std::int64_t refresh_interval_ms = 86'400'000;

const snapshot& builtin_snapshot();

// A snapshot read back from the local cache; nothing when the value is not a usable cache object.
// Parts the cache lacks (interest rates, execution rules, labour constants, the verification
// flags) come from the built-in data.
std::optional<snapshot> snapshot_from_cache(const nlohmann::json& cache);

// A snapshot built from the six backend tables (see the JSON form above). Nothing when holidays,
// fee rates or the tariff could not be read: then the current snapshot stays.
std::optional<snapshot> snapshot_from_tables(const nlohmann::json& tables, std::int64_t now_ms);

nlohmann::json to_json(const snapshot& data);
// The parts of the snapshot's JSON form the calculators hand back one at a time; entries that do
// not parse are skipped, missing labour figures take the built-in values.
std::vector<interest_period> interest_rates_from_json(const nlohmann::json& rates);
std::optional<labor_constants> labor_constants_from_json(const nlohmann::json& constants);
nlohmann::json to_cache_json(const snapshot& data);
std::string_view source_name(data_source source);

// Built-in data is always worth replacing; other data once a day.
bool refresh_due(const snapshot& data, std::int64_t now_ms);

// Among `years`, the greatest not after `requested`; else the first (smallest); else `requested`.
int pick_year(const std::vector<int>& years, int requested);
int fee_year(const snapshot& data, int requested);
int aaut_year(const snapshot& data, int requested);
int labor_year(const snapshot& data, int requested);

// True when any rate of that type is marked as an estimate ("tahmin" in its source).
bool is_estimated(const std::vector<interest_period>& rates, std::string_view type);
// The Turkish label of an interest type; empty for an unknown type.
std::string_view interest_type_label(std::string_view type);

// The severance ceiling in force on `day`. The ceiling is announced for each half year, so a period
// holds from its start until the next one starts, and never beyond the end of its half year: an exit
// before the first period, or in a half year the data has no figure for, has no ceiling (nullopt),
// never a neighbouring period's figure.
std::optional<ceiling_period> severance_ceiling_at(const labor_constants& constants, const calendar_date& day);

// The first day after the half year that `from` lies in (1 July or 1 January).
calendar_date half_year_end(const calendar_date& from);

// Holidays as rows [{date, name, half}] or as the snapshot's map {date: {name, half}}; entries
// without a valid date are skipped.
holiday_map holidays_from_rows(const nlohmann::json& rows);
nlohmann::json holidays_to_rows(const holiday_map& holidays);

}  // namespace doravek::legaldata
