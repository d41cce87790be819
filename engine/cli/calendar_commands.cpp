// cakisma: {"items": [hearing…], "window"?: minutes} → conflict groups.
// ics: {"reminders": [reminder…], "now_ms": stamp} → the feed text.
#include "command_table.hpp"
#include "doravek/calendar/hearings.hpp"
#include "doravek/calendar/ics_feed.hpp"
#include "doravek/calendar/json.hpp"

namespace doravek::cli {
namespace {

const command_registrar conflicts{"cakisma", [](const json& a) -> result<json> {
                                    const int window = a.value("window", calendar::default_conflict_window_minutes);
                                    if (window <= 0)
                                      return fail("cli.bad_args", "calendar", "Aralık dakika olarak pozitif olmalı.");
                                    const auto items = calendar::hearings_from_json(a.value("items", json::array()));
                                    return calendar::groups_to_json(calendar::find_conflicts(items, window));
                                  }};

const command_registrar feed{"ics", [](const json& a) -> result<json> {
                               return json(calendar::write_ics_feed(a.value("reminders", json::array()),
                                                                    a.value("now_ms", std::int64_t{0})));
                             }};

}  // namespace
}  // namespace doravek::cli
