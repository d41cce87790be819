#include "search/statute_search.hpp"

#include <algorithm>

#include "doravek/legislation/statute_query.hpp"

namespace doravek::backend::search {

std::optional<nlohmann::json> search_statutes(db_connection& db, const statute_search_request& request, db_error& error) {
  using json = nlohmann::json;
  const auto plan = legislation::plan_statute_query(request.query);
  json terms = json::array();
  for (const auto& t : plan.terms) terms.push_back(t);
  json references = json::array();
  for (const auto& r : plan.references)
    references.push_back({{"law_code", r.law_code}, {"law_number", r.law_number}, {"article", r.article}});
  json codes = json::array();
  for (const auto& c : request.law_codes) codes.push_back(c);
  const auto rows = db.exec(
      "SELECT coalesce(json_agg(row_to_json(r)), '[]')::text FROM public.search_statutes("
      "ARRAY(SELECT jsonb_array_elements_text($1::jsonb)), $2::jsonb, "
      "CASE WHEN jsonb_array_length($3::jsonb) = 0 THEN NULL ELSE ARRAY(SELECT jsonb_array_elements_text($3::jsonb)) END, "
      "$4::integer) r",
      {terms.dump(), references.dump(), codes.dump(), std::to_string(std::clamp(request.limit, 1, 50))}, error);
  if (!rows) return std::nullopt;
  json found = json::parse(rows->get(0, 0), nullptr, false);
  if (found.is_discarded()) return json::array();
  return found;
}

}  // namespace doravek::backend::search
