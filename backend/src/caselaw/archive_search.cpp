#include "caselaw/archive_search.hpp"

#include <algorithm>
#include <chrono>

#include "doravek/caselaw/search_rules.hpp"
#include "doravek/text/turkish.hpp"

namespace doravek::backend::caselaw {
namespace {

bool empty_filter(const json& v) {
  return v.is_null() || (v.is_string() && v.get<std::string>().empty()) || (v.is_array() && v.empty());
}

std::vector<std::string> string_list(const json& v) {
  std::vector<std::string> out;
  if (v.is_array())
    for (const auto& item : v)
      if (item.is_string() && item.get<std::string>().size() <= 40) out.push_back(item.get<std::string>());
  return out;
}

}  // namespace

int istanbul_year() {
  // Istanbul keeps UTC+3 all year.
  const auto now = std::chrono::system_clock::now() + std::chrono::hours(3);
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(now)};
  return static_cast<int>(day.year());
}

std::optional<archive_answer> search_archive(db_connection& conn, const archive_query& q, int this_year, db_error& error) {
  archive_answer out;
  std::string query = q.query.substr(0, 4000);
  if (doravek::text::trim(query).empty() && !q.doc_text.empty()) {
    out.derived_query = doravek::caselaw::derived_query(q.doc_text.substr(0, 150000));
    query = out.derived_query;
  }
  out.inferred = doravek::caselaw::inferred_filters(query, this_year);
  json applied = json::object();
  if (q.filters.is_object())
    for (const char* key : {"court", "category", "outcome", "dateFrom", "dateTo", "chamber"})
      if (q.filters.contains(key) && !empty_filter(q.filters[key])) applied[key] = q.filters[key];
  for (auto it = out.inferred.begin(); it != out.inferred.end(); ++it)
    if (!applied.contains(it.key())) applied[it.key()] = it.value();
  if (applied.contains("court")) applied["court"] = doravek::caselaw::map_court_filters(string_list(applied["court"]));
  if (applied.contains("category")) applied["category"] = string_list(applied["category"]);
  if (q.filters.is_object() && q.filters.contains("kararTipi") && !empty_filter(q.filters["kararTipi"]))
    out.notice = "Karar tipi süzgeci bu arşivde bulunmuyor; sonuçlar karar tipine göre süzülmedi.";
  out.applied = applied;
  const int limit = std::clamp(q.limit, 1, 100);
  const auto rows = conn.exec(
      "SELECT coalesce(jsonb_agg(to_jsonb(r) - 'matched' - 'rank'), '[]'::jsonb)::text FROM public.karar_ara($1, $2::jsonb, $3::integer) r",
      {query, applied.dump(), std::to_string(limit)}, error);
  if (!rows) return std::nullopt;
  out.results = json::parse(rows->get(0, 0), nullptr, false);
  if (!out.results.is_array()) out.results = json::array();
  return out;
}

}  // namespace doravek::backend::caselaw
