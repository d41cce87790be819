// Legal reference data as the interface sees it: snapshots cross as JSON text (the forms are
// described in doravek/legaldata/snapshot.hpp). Input that does not parse gives "null" or the
// neutral answer.
#include <emscripten/bind.h>

#include <string>

#include "doravek/legaldata/snapshot.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

using nlohmann::json;
namespace ld = doravek::legaldata;

// The WebAssembly build runs without exceptions (a throw aborts the module), so JSON is parsed in
// its non-throwing form and every value is type-checked before it is read.
std::string builtin() { return dump(ld::to_json(ld::builtin_snapshot())); }

std::string from_cache(const std::string& cache) {
  const auto s = ld::snapshot_from_cache(parse(cache));
  return s ? dump(ld::to_json(*s)) : "null";
}

std::string from_tables(const std::string& tables, double now_ms) {
  const auto s = ld::snapshot_from_tables(parse(tables), static_cast<std::int64_t>(now_ms));
  return s ? dump(ld::to_json(*s)) : "null";
}

bool refresh_due(const std::string& source, double fetched_at_ms, double now_ms) {
  ld::snapshot s;
  s.source = source == "server"  ? ld::data_source::server
             : source == "cache" ? ld::data_source::cache
                                 : ld::data_source::bundled;
  s.fetched_at_ms = static_cast<std::int64_t>(fetched_at_ms);
  return ld::refresh_due(s, static_cast<std::int64_t>(now_ms));
}

int pick_year(const std::string& years, int requested) {
  const json list = parse(years);
  std::vector<int> found;
  if (list.is_array())
    for (const json& y : list)
      if (y.is_number_integer()) found.push_back(y.get<int>());
  return ld::pick_year(found, requested);
}

bool is_estimated(const std::string& rates, const std::string& type) {
  return ld::is_estimated(ld::interest_rates_from_json(parse(rates)), type);
}

std::string interest_type_label(const std::string& type) {
  return std::string(ld::interest_type_label(type));
}

std::string severance_ceiling_at(const std::string& constants, const std::string& iso_day) {
  const auto c = ld::labor_constants_from_json(parse(constants));
  const auto day = doravek::calendar_date::parse_iso(iso_day);
  if (!c || !day) return "null";
  const auto ceiling = ld::severance_ceiling_at(*c, *day);
  if (!ceiling) return "null";
  return dump({{"value", ceiling->value}, {"period", json{{"from", ceiling->from.iso()}, {"value", ceiling->value}}}});
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_legaldata) {
  emscripten::function("legalDataBuiltin", &builtin);
  emscripten::function("legalDataFromCache", &from_cache);
  emscripten::function("legalDataFromTables", &from_tables);
  emscripten::function("legalDataRefreshDue", &refresh_due);
  emscripten::function("legalDataPickYear", &pick_year);
  emscripten::function("legalDataIsEstimated", &is_estimated);
  emscripten::function("legalDataInterestTypeLabel", &interest_type_label);
  emscripten::function("legalDataSeveranceCeilingAt", &severance_ceiling_at);
}
