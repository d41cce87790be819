#pragma once
// The calendar feed a phone subscribes to (RFC 5545). The feed is read by calendar programs we do
// not control, so its form is strict: CRLF line ends, lines folded at 75 octets without cutting a
// UTF-8 character, TEXT values escaped, UID and DTSTAMP in every event.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace doravek::calendar {

// One property line, escaped and folded: `name` is written as given (it may carry parameters).
std::string ics_text_line(std::string_view name, std::string_view value);
std::string ics_fold(std::string_view line);
std::string ics_escape(std::string_view value);

// The feed of interface reminders (see reminder_row.hpp). `now_ms` stamps every event. Entries
// without a valid due date are left out. Timed entries are Istanbul wall time written in UTC
// (Türkiye keeps UTC+3 all year).
std::string write_ics_feed(const nlohmann::json& reminders, std::int64_t now_ms);

}  // namespace doravek::calendar
