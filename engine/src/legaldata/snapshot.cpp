#include "doravek/legaldata/snapshot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "doravek/text/turkish.hpp"

namespace doravek::legaldata {

using nlohmann::json;

namespace {

// Backend numbers arrive as JSON numbers or, for numeric columns, as decimal strings.
std::optional<double> number_of(const json& value) {
  if (value.is_number()) {
    const double n = value.get<double>();
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text(doravek::text::trim(value.get_ref<const std::string&>()));
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double n = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(n)) return std::nullopt;
  return n;
}

std::optional<double> number_field(const json& row, const char* key) {
  const auto found = row.find(key);
  return found == row.end() ? std::nullopt : number_of(*found);
}

std::optional<int> year_of(const json& value) {
  const auto n = number_of(value);
  if (!n || *n != std::floor(*n) || *n < 1 || *n > 9999) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<int> year_key(const std::string& key) { return year_of(json(key)); }

std::optional<std::string> text_field(const json& row, const char* key) {
  const auto found = row.find(key);
  if (found == row.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Date columns may come back as timestamps; the calendar day is the first ten characters.
std::optional<calendar_date> date_field(const json& row, const char* key) {
  const auto text = text_field(row, key);
  if (!text || text->size() < 10) return std::nullopt;
  return calendar_date::parse_iso(std::string_view(*text).substr(0, 10));
}

bool truthy(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    return s == "true" || s == "t" || s == "1";
  }
  return false;
}

bool marked_estimate(const json& row) {
  const auto source = text_field(row, "source");
  return source && doravek::text::fold(*source).find("tahmin") != std::string::npos;
}

bool any_estimate(const json& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const json& r) { return r.is_object() && marked_estimate(r); });
}

// The earliest verification of a table, or none when it is empty or any row lacks one.
std::optional<std::string> earliest_verification(const json* rows) {
  if (!rows || rows->empty()) return std::nullopt;
  std::optional<std::string> earliest;
  for (const json& row : *rows) {
    const auto at = row.is_object() ? text_field(row, "verified_at") : std::nullopt;
    if (!at || at->empty()) return std::nullopt;
    if (!earliest || *at < *earliest) earliest = at;
  }
  return earliest;
}

std::optional<std::string> optional_text(const json& value) {
  return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json(nullptr);
}

// ---- one parser per part, shared by the cache and the backend where the shapes agree ----

std::optional<interest_period> interest_from(const json& row, bool backend_names) {
  if (!row.is_object()) return std::nullopt;
  const auto type = text_field(row, "type");
  const auto start = date_field(row, backend_names ? "period_start" : "periodStart");
  const auto rate = number_field(row, "rate");
  if (!type || !start || !rate) return std::nullopt;
  interest_period p{*type, *start, date_field(row, backend_names ? "period_end" : "periodEnd"),
                    *rate, text_field(row, "source").value_or("")};
  return p;
}

std::optional<infaz_rule> infaz_from(const json& row, bool backend_names) {
  if (!row.is_object()) return std::nullopt;
  const auto kategori = text_field(row, backend_names ? "category" : "kategori");
  const auto ratio = number_field(row, backend_names ? "kosullu_orani" : "kosulluSalivermeOrani");
  const auto months = number_field(row, backend_names ? "denetimli_kapisi_ay" : "denetimliKapiAy");
  if (!kategori || !ratio || !months) return std::nullopt;
  return infaz_rule{*kategori, *ratio, static_cast<int>(std::lround(*months)),
                    text_field(row, backend_names ? "legal_ref" : "legalRef"),
                    text_field(row, backend_names ? "notes" : "notlar")};
}

json labor_to_json(const labor_constants& c) {
  json periods = json::array();
  for (const auto& p : c.kidem_tavani_donemleri) periods.push_back({{"from", p.from.iso()}, {"value", p.value}});
  return {{"kidemTavani30Gun", c.kidem_tavani_30_gun},
          {"kidemTavaniDonemleri", periods},
          {"aylikCalismaSaati", c.aylik_calisma_saati},
          {"fazlaMesaiZamOrani", c.fazla_mesai_zam_orani},
          {"haftaTatiliZamOrani", c.hafta_tatili_zam_orani},
          {"genelTatilZamOrani", c.genel_tatil_zam_orani}};
}

std::optional<labor_constants> labor_from_cache(const json& value) {
  if (!value.is_object()) return std::nullopt;
  const labor_constants& fallback = builtin_snapshot().labor.at(2026);
  labor_constants c = fallback;
  const auto set = [&value](const char* key, double& out) {
    if (const auto n = number_field(value, key)) out = *n;
  };
  set("kidemTavani30Gun", c.kidem_tavani_30_gun);
  set("aylikCalismaSaati", c.aylik_calisma_saati);
  set("fazlaMesaiZamOrani", c.fazla_mesai_zam_orani);
  set("haftaTatiliZamOrani", c.hafta_tatili_zam_orani);
  set("genelTatilZamOrani", c.genel_tatil_zam_orani);
  const auto periods = value.find("kidemTavaniDonemleri");
  if (periods != value.end() && periods->is_array()) {
    c.kidem_tavani_donemleri.clear();
    for (const json& p : *periods) {
      if (!p.is_object()) continue;
      const auto from = date_field(p, "from");
      const auto v = number_field(p, "value");
      if (from && v) c.kidem_tavani_donemleri.push_back({*from, *v});
    }
    std::stable_sort(c.kidem_tavani_donemleri.begin(), c.kidem_tavani_donemleri.end(),
                     [](const ceiling_period& a, const ceiling_period& b) { return a.from < b.from; });
  }
  return c;
}

std::vector<tariff_step> steps_from_cache(const json& list) {
  std::vector<tariff_step> steps;
  if (!list.is_array()) return steps;
  for (const json& s : list) {
    if (!s.is_object()) continue;
    const auto pct = number_field(s, "percentage");
    if (!pct) continue;
    steps.push_back({number_field(s, "upperLimit"), *pct});
  }
  return steps;
}

// ---- backend tables ----

const json* table(const json& tables, const char* name) {
  if (!tables.is_object()) return nullptr;
  const auto found = tables.find(name);
  return found != tables.end() && found->is_array() ? &*found : nullptr;
}

void labor_from_rows(const json& rows, snapshot& s) {
  const labor_constants& fallback = builtin_snapshot().labor.at(2026);
  struct year_rows {
    std::map<std::string, double> values;
    std::optional<ceiling_period> latest_ceiling;
  };
  std::map<int, year_rows> years;
  std::vector<ceiling_period> periods;
  for (const json& row : rows) {
    if (!row.is_object()) continue;
    const auto year = row.contains("year") ? year_of(row["year"]) : std::nullopt;
    const auto key = text_field(row, "key");
    const auto value = number_field(row, "value");
    if (!year || !key || !value) continue;
    year_rows& y = years[*year];
    if (*key == "kidem_tavani_30gun") {
      const ceiling_period p{date_field(row, "valid_from").value_or(calendar_date(*year, 1, 1)), *value};
      periods.push_back(p);
      if (!y.latest_ceiling || !(p.from < y.latest_ceiling->from)) y.latest_ceiling = p;
    } else {
      y.values[*key] = *value;
    }
  }
  if (years.empty()) return;  // the built-in constants stay
  std::stable_sort(periods.begin(), periods.end(),
                   [](const ceiling_period& a, const ceiling_period& b) { return a.from < b.from; });
  if (periods.empty()) periods = fallback.kidem_tavani_donemleri;
  s.labor.clear();
  for (const auto& entry : years) {
    const year_rows& y = entry.second;  // a named reference: clang 14 cannot capture bindings
    labor_constants c = fallback;
    if (y.latest_ceiling) c.kidem_tavani_30_gun = y.latest_ceiling->value;
    c.kidem_tavani_donemleri = periods;
    const auto take = [&y](const char* key, double& out) {
      const auto found = y.values.find(key);
      if (found != y.values.end()) out = found->second;
    };
    take("aylik_calisma_saati", c.aylik_calisma_saati);
    take("fazla_mesai_zam_orani", c.fazla_mesai_zam_orani);
    take("hafta_tatili_zam_orani", c.hafta_tatili_zam_orani);
    take("genel_tatil_zam_orani", c.genel_tatil_zam_orani);
    s.labor[entry.first] = std::move(c);
  }
}

}  // namespace

holiday_map holidays_from_rows(const json& rows) {
  holiday_map days;
  if (rows.is_object()) {
    json list = json::array();
    for (const auto& [date, h] : rows.items())
      if (h.is_object()) list.push_back({{"date", date}, {"name", h.value("name", json(""))}, {"half", h.value("half", json(false))}});
    return holidays_from_rows(list);
  }
  if (!rows.is_array()) return days;
  for (const json& row : rows) {
    if (!row.is_object()) continue;
    const auto date = date_field(row, "date");
    if (!date) continue;
    const auto half = row.find("half");
    days[*date] = holiday{text_field(row, "name").value_or(""), half != row.end() && truthy(*half)};
  }
  return days;
}

json holidays_to_rows(const holiday_map& holidays) {
  json rows = json::array();
  for (const auto& [date, h] : holidays)
    rows.push_back({{"date", date.iso()}, {"name", h.name}, {"half", h.half}});
  return rows;
}

std::optional<snapshot> snapshot_from_cache(const json& cache) {
  if (!cache.is_object()) return std::nullopt;
  const auto holidays = cache.find("holidays");
  const auto fees = cache.find("feeRates");
  const auto aaut = cache.find("aautSteps");
  if (holidays == cache.end() || !holidays->is_array() || fees == cache.end() ||
      !fees->is_object() || aaut == cache.end() || !aaut->is_object())
    return std::nullopt;

  const snapshot& builtin = builtin_snapshot();
  snapshot s;
  s.source = data_source::cache;
  s.holidays = holidays_from_rows(*holidays);
  for (const auto& [year_text, table] : fees->items()) {
    const auto year = year_key(year_text);
    if (!year || !table.is_object()) continue;
    fee_rate_table& rates = s.fee_rates[*year];
    for (const auto& [key, value] : table.items())
      if (const auto n = number_of(value)) rates[key] = *n;
  }
  for (const auto& [year_text, list] : aaut->items())
    if (const auto year = year_key(year_text)) s.aaut_steps[*year] = steps_from_cache(list);

  s.interest_rates = builtin.interest_rates;
  if (const auto rates = cache.find("interestRates"); rates != cache.end() && rates->is_array())
    s.interest_rates = interest_rates_from_json(*rates);
  s.infaz_rules = builtin.infaz_rules;
  if (const auto infaz = cache.find("infazRules"); infaz != cache.end() && infaz->is_object()) {
    s.infaz_rules.clear();
    for (const auto& [year_text, list] : infaz->items()) {
      const auto year = year_key(year_text);
      if (!year || !list.is_array()) continue;
      for (const json& row : list)
        if (const auto r = infaz_from(row, false)) s.infaz_rules[*year].push_back(*r);
    }
  }
  s.labor = builtin.labor;
  if (const auto labor = cache.find("laborConstants"); labor != cache.end() && labor->is_object()) {
    s.labor.clear();
    for (const auto& [year_text, value] : labor->items()) {
      const auto year = year_key(year_text);
      const auto constants = labor_from_cache(value);
      if (year && constants) s.labor[*year] = *constants;
    }
  }
  s.unverified = builtin.unverified;
  if (const auto u = cache.find("unverified"); u != cache.end() && u->is_object()) {
    const auto flag = [&u](const char* key) {
      const auto f = u->find(key);
      return f == u->end() || !f->is_boolean() || f->get<bool>();
    };
    s.unverified = {flag("fees"), flag("aaut"), flag("labor")};
  }
  if (const auto v = cache.find("verifiedAt"); v != cache.end() && v->is_object()) {
    const auto at = [&v](const char* key) {
      const auto f = v->find(key);
      return f == v->end() ? std::nullopt : optional_text(*f);
    };
    s.verified_at = {at("fees"), at("aaut"), at("interest"), at("infaz"), at("labor")};
  }
  if (const auto f = cache.find("fetchedAt"); f != cache.end() && f->is_number())
    s.fetched_at_ms = static_cast<std::int64_t>(f->get<double>());
  return s;
}

std::optional<snapshot> snapshot_from_tables(const json& tables, std::int64_t now_ms) {
  const json* holidays = table(tables, "legal_holidays");
  const json* fees = table(tables, "legal_fee_rates");
  const json* aaut = table(tables, "legal_aaut_tariff");
  if (!holidays || !fees || !aaut) return std::nullopt;
  const json* interest = table(tables, "legal_interest_rates");
  const json* infaz = table(tables, "legal_infaz_rules");
  const json* labor = table(tables, "legal_labor_constants");
  const snapshot& builtin = builtin_snapshot();

  snapshot s;
  s.source = data_source::server;
  s.fetched_at_ms = now_ms;
  s.holidays = holidays_from_rows(*holidays);

  for (const json& row : *fees) {
    if (!row.is_object()) continue;
    const auto year = row.contains("year") ? year_of(row["year"]) : std::nullopt;
    const auto key = text_field(row, "key");
    const auto value = number_field(row, "value");
    if (year && key && value) s.fee_rates[*year][*key] = *value;
  }

  struct ordered_step {
    int year;
    double order;
    tariff_step step;
  };
  std::vector<ordered_step> steps;
  for (const json& row : *aaut) {
    if (!row.is_object()) continue;
    const auto year = row.contains("year") ? year_of(row["year"]) : std::nullopt;
    const auto pct = number_field(row, "percentage");
    if (!year || !pct) continue;
    steps.push_back({*year, number_field(row, "step_order").value_or(0),
                     tariff_step{number_field(row, "upper_limit"), *pct}});
  }
  std::stable_sort(steps.begin(), steps.end(), [](const ordered_step& a, const ordered_step& b) {
    return a.year != b.year ? a.year < b.year : a.order < b.order;
  });
  for (const auto& st : steps) s.aaut_steps[st.year].push_back(st.step);

  s.interest_rates = builtin.interest_rates;
  if (interest) {
    s.interest_rates.clear();
    for (const json& row : *interest)
      if (const auto p = interest_from(row, true)) s.interest_rates.push_back(*p);
  }

  s.infaz_rules = builtin.infaz_rules;
  if (infaz && !infaz->empty()) {
    std::map<int, std::vector<infaz_rule>> grouped;
    for (const json& row : *infaz) {
      if (!row.is_object() || !row.contains("effective_year")) continue;
      const auto year = year_of(row["effective_year"]);
      const auto rule = infaz_from(row, true);
      if (year && rule) grouped[*year].push_back(*rule);
    }
    if (!grouped.empty()) s.infaz_rules = std::move(grouped);
  }

  s.labor = builtin.labor;
  if (labor) labor_from_rows(*labor, s);

  s.unverified.fees = any_estimate(*fees);
  s.unverified.aaut = any_estimate(*aaut);
  s.unverified.labor = !labor || labor->empty() || any_estimate(*labor);
  s.verified_at = {earliest_verification(fees), earliest_verification(aaut),
                   earliest_verification(interest), earliest_verification(infaz),
                   earliest_verification(labor)};
  return s;
}

std::string_view source_name(data_source source) {
  switch (source) {
    case data_source::cache: return "cache";
    case data_source::server: return "server";
    case data_source::bundled: break;
  }
  return "bundled";
}

json to_cache_json(const snapshot& d) {
  json fees = json::object();
  for (const auto& [year, rates] : d.fee_rates) fees[std::to_string(year)] = rates;
  json aaut = json::object();
  for (const auto& [year, steps] : d.aaut_steps) {
    json list = json::array();
    for (const auto& st : steps)
      list.push_back({{"upperLimit", st.upper_limit ? json(*st.upper_limit) : json(nullptr)},
                      {"percentage", st.percentage}});
    aaut[std::to_string(year)] = list;
  }
  json interest = json::array();
  for (const auto& p : d.interest_rates)
    interest.push_back({{"type", p.type},
                        {"periodStart", p.period_start.iso()},
                        {"periodEnd", p.period_end ? json(p.period_end->iso()) : json(nullptr)},
                        {"rate", p.rate},
                        {"source", p.source}});
  json infaz = json::object();
  for (const auto& [year, rules] : d.infaz_rules) {
    json list = json::array();
    for (const auto& r : rules)
      list.push_back({{"kategori", r.kategori},
                      {"kosulluSalivermeOrani", r.kosullu_saliverme_orani},
                      {"denetimliKapiAy", r.denetimli_kapi_ay},
                      {"legalRef", optional_json(r.legal_ref)},
                      {"notlar", optional_json(r.notlar)}});
    infaz[std::to_string(year)] = list;
  }
  json labor = json::object();
  for (const auto& [year, c] : d.labor) labor[std::to_string(year)] = labor_to_json(c);
  return {{"holidays", holidays_to_rows(d.holidays)},
          {"feeRates", fees},
          {"aautSteps", aaut},
          {"interestRates", interest},
          {"infazRules", infaz},
          {"laborConstants", labor},
          {"unverified", {{"fees", d.unverified.fees}, {"aaut", d.unverified.aaut}, {"labor", d.unverified.labor}}},
          {"verifiedAt",
           {{"fees", optional_json(d.verified_at.fees)},
            {"aaut", optional_json(d.verified_at.aaut)},
            {"interest", optional_json(d.verified_at.interest)},
            {"infaz", optional_json(d.verified_at.infaz)},
            {"labor", optional_json(d.verified_at.labor)}}},
          {"fetchedAt", d.fetched_at_ms}};
}

json to_json(const snapshot& d) {
  json out = to_cache_json(d);
  json holidays = json::object();
  for (const auto& [date, h] : d.holidays) holidays[date.iso()] = {{"name", h.name}, {"half", h.half}};
  out["holidays"] = holidays;
  out["source"] = source_name(d.source);
  return out;
}

std::vector<interest_period> interest_rates_from_json(const json& rates) {
  std::vector<interest_period> out;
  if (!rates.is_array()) return out;
  for (const json& row : rates)
    if (const auto p = interest_from(row, false)) out.push_back(*p);
  return out;
}

std::optional<labor_constants> labor_constants_from_json(const json& constants) {
  return labor_from_cache(constants);
}

bool refresh_due(const snapshot& data, std::int64_t now_ms) {
  return data.source == data_source::bundled || now_ms - data.fetched_at_ms >= refresh_interval_ms;
}

int pick_year(const std::vector<int>& years, int requested) {
  if (years.empty()) return requested;
  std::optional<int> best;
  for (int y : years)
    if (y <= requested && (!best || y > *best)) best = y;
  return best ? *best : *std::min_element(years.begin(), years.end());
}

namespace {
template <typename Map>
std::vector<int> keys_of(const Map& map) {
  std::vector<int> years;
  for (const auto& entry : map) years.push_back(entry.first);
  return years;
}
}  // namespace

int fee_year(const snapshot& data, int requested) { return pick_year(keys_of(data.fee_rates), requested); }
int aaut_year(const snapshot& data, int requested) { return pick_year(keys_of(data.aaut_steps), requested); }
int labor_year(const snapshot& data, int requested) { return pick_year(keys_of(data.labor), requested); }

bool is_estimated(const std::vector<interest_period>& rates, std::string_view type) {
  return std::any_of(rates.begin(), rates.end(), [type](const interest_period& p) {
    return p.type == type && doravek::text::fold(p.source).find("tahmin") != std::string::npos;
  });
}

std::string_view interest_type_label(std::string_view type) {
  if (type == "yasal") return "Yasal faiz (3095 sk. m.1)";
  if (type == "kanuni_temerrut") return "Kanuni temerrüt faizi (3095 sk. m.2/1)";
  if (type == "ticari_temerrut") return "Ticari temerrüt faizi (3095 sk. m.2/2)";
  if (type == "avans") return "TCMB kısa vadeli avans faizi";
  return {};
}

calendar_date half_year_end(const calendar_date& from) {
  return from.month() <= 6 ? calendar_date(from.year(), 7, 1) : calendar_date(from.year() + 1, 1, 1);
}

std::optional<ceiling_period> severance_ceiling_at(const labor_constants& constants, const calendar_date& day) {
  const auto& periods = constants.kidem_tavani_donemleri;
  for (std::size_t i = periods.size(); i-- > 0;) {
    if (day < periods[i].from) continue;
    calendar_date end = half_year_end(periods[i].from);
    if (i + 1 < periods.size() && periods[i + 1].from < end) end = periods[i + 1].from;
    if (day < end) return periods[i];
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace doravek::legaldata
