/*
 * Formats a key's usage summary from its creation date, its last use and, only when the stored
 * usage day is the current UTC day, today's count. The current day comes from a millisecond clock
 * turned into a day count since the epoch.
 */
#include "doravek/connectors/usage.hpp"

#include "doravek/legaldata/calendar_date.hpp"

namespace doravek::connectors {

namespace {

constexpr std::int64_t ms_per_day = 24LL * 60 * 60 * 1000;

// Floor division, so instants before 1970 still fall on their own day.
std::int64_t days_since_epoch(std::int64_t ms) { return ms >= 0 ? ms / ms_per_day : -((-ms + ms_per_day - 1) / ms_per_day); }

}  // namespace

// E.g. now_ms = 86'400'000 is day 1, so the result is the ISO text of the day after the epoch.
std::string utc_day(std::int64_t now_ms) { return calendar_date::from_days(day_count(days_since_epoch(now_ms))).iso(); }

std::string usage_line(const key_usage& usage, std::int64_t now_ms) {
  std::string line = usage.created + " tarihinde üretildi";
  line += usage.last_used ? " · son kullanım " + *usage.last_used : " · hiç kullanılmadı";
  // A usage day from an earlier day leaves the count out, so an old count is never shown as
  // today's. An empty day never matches.
  if (!usage.used_day.empty() && usage.used_day == utc_day(now_ms))
    line += " · bugün " + std::to_string(usage.used_today) + " kullanım";
  return line;
}

}  // namespace doravek::connectors
