#pragma once
// The line under a key in the key list: when it was made, when it was last used, and how often
// today. The backend counts uses per UTC day, so "today" here is the UTC day of `now`, not the
// Istanbul one, or a count from yesterday would show after midnight in Turkey.
#include <cstdint>
#include <optional>
#include <string>

namespace doravek::connectors {

struct key_usage {
  std::string created;                 // the creation date as shown
  std::optional<std::string> last_used;  // the last-use date as shown; none when never used
  std::string used_day;                // YYYY-MM-DD of the last counted use, "" when none
  std::int64_t used_today = 0;         // uses on used_day
};

std::string usage_line(const key_usage& usage, std::int64_t now_ms);

// The UTC calendar day of an instant, YYYY-MM-DD.
std::string utc_day(std::int64_t now_ms);

}  // namespace doravek::connectors
