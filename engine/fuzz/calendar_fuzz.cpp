// Hearing labels and times come from UYAP imports, the assistant and hand entry; the feed carries
// the same text out to phone calendars. Any text must parse without a crash, and every feed line
// must stay within 75 octets and valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doravek/calendar/hearings.hpp"
#include "doravek/calendar/ics_feed.hpp"
#include "doravek/calendar/json.hpp"
#include "doravek/text/utf.hpp"

namespace cal = doravek::calendar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto parsed = cal::parse_hearing_label(input);
  (void)cal::is_hearing("hatirlatici", "app", input);
  const auto minutes = cal::first_time_minutes(input);
  if (minutes && (*minutes < 0 || *minutes >= 24 * 60)) std::abort();

  const cal::hearing item{"a", "2026-03-02", input, parsed.mahkeme, parsed.esas_no};
  const auto groups = cal::find_conflicts({item, item, {"b", "2026-03-02", "10:00", "", ""}});
  for (const auto& group : groups) (void)cal::excuse_instruction(group.durusmalar.front(), group);

  const std::string line = cal::ics_text_line("SUMMARY", doravek::text::sanitize_utf8(input));
  std::size_t start = 0;
  for (std::size_t end; (end = line.find("\r\n", start)) != std::string::npos; start = end + 2) {
    if (end - start > 75) std::abort();
    const std::string physical = line.substr(start, end - start);
    if (doravek::text::sanitize_utf8(physical) != physical) std::abort();
  }

  const auto value = nlohmann::json::parse(input, nullptr, false);
  if (!value.is_discarded()) {
    (void)cal::groups_to_json(cal::find_conflicts(cal::hearings_from_json(value)));
    (void)cal::write_ics_feed(value, 0);
  }
  return 0;
}
