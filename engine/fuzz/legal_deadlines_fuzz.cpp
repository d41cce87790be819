// Reference data comes back from local storage and the backend, rules and dates from the interface:
// all of it is outside input. Any JSON must give a snapshot or nothing without throwing (the
// WebAssembly build aborts on a throw), a snapshot must survive the cache unchanged, and a deadline
// must never end before its raw last day. Free text goes through the scan helpers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doravek/deadlines/deadline.hpp"
#include "doravek/deadlines/scan.hpp"
#include "doravek/legaldata/snapshot.hpp"
#include "doravek/text/utf.hpp"

namespace dl = doravek::deadlines;
namespace ld = doravek::legaldata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const std::string text = doravek::text::sanitize_utf8(input);
  (void)dl::text_hash(text);
  (void)dl::worth_scanning(text);
  (void)dl::suggest_rules_for_answer(text, text);
  (void)dl::compute_deadlines({dl::find_rule("hmk-yenileme")}, text, doravek::calendar_date(2026, 1, 1),
                              ld::holiday_calendar::builtin());

  const nlohmann::json value = nlohmann::json::parse(input, nullptr, false);
  if (value.is_discarded()) return 0;

  if (const auto cached = ld::snapshot_from_cache(value)) {
    const nlohmann::json once = ld::to_cache_json(*cached);
    const auto again = ld::snapshot_from_cache(once);
    if (!again || ld::to_cache_json(*again) != once) std::abort();
  }
  (void)ld::snapshot_from_tables(value, 1);
  (void)ld::interest_rates_from_json(value);
  (void)ld::labor_constants_from_json(value);

  const ld::holiday_calendar holidays(ld::holidays_from_rows(value));
  if (const auto rule = dl::rule_from_json(value)) {
    for (const bool recess : {false, true}) {
      const auto r = dl::deadline_for(*rule, doravek::calendar_date(2026, 7, 11), {recess, false}, holidays);
      if (r && (r->end_date < r->ham_son_gun || r->end_date < r->start_date)) std::abort();
    }
    (void)dl::recess_question(*rule);
  }
  for (const auto& rule : dl::rule_table()) {
    const auto r = dl::deadline_for(rule, doravek::calendar_date(2027, 7, 1), {true, false}, holidays);
    if (r && r->end_date < r->ham_son_gun) std::abort();
  }
  return 0;
}
