#include "command_table.hpp"
#include "doravek/deadlines/deadline.hpp"
#include "doravek/legaldata/snapshot.hpp"

namespace doravek::cli {
namespace {

// sure: {"rule": id, "start": "YYYY-MM-DD", "adliTatileTabi"?: bool, "mode"?: "is-gunu",
// "holidays"?: [{date, name, half}]} → the deadline result. Without `holidays` the shipped
// calendar is used.
const command_registrar sure{"sure", [](const json& a) -> result<json> {
  const deadlines::deadline_rule* rule = deadlines::find_rule(a.value("rule", ""));
  if (!rule) return fail("deadlines.unknown_rule", "deadlines", "Bilinmeyen süre kuralı: " + a.value("rule", ""));
  const auto start = calendar_date::parse_iso(a.value("start", ""));
  if (!start) return fail("deadlines.bad_start", "deadlines", "Başlangıç tarihi YYYY-AA-GG biçiminde olmalı.");
  const deadlines::deadline_options options{a.value("adliTatileTabi", false) || a.value("skipAdliTatil", false),
                                            a.value("mode", "") == "is-gunu"};
  const legaldata::holiday_calendar holidays =
      a.contains("holidays") ? legaldata::holiday_calendar(legaldata::holidays_from_rows(a["holidays"]))
                             : legaldata::holiday_calendar::builtin();
  const auto deadline = deadlines::deadline_for(*rule, *start, options, holidays);
  if (!deadline) return fail("deadlines.no_term", "deadlines", "Bu sürenin sabit bir gün/hafta uzunluğu yoktur.");
  return deadlines::to_json(*deadline);
}};

}  // namespace
}  // namespace doravek::cli
