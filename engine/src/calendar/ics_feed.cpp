#include "doravek/calendar/ics_feed.hpp"

#include <cstdio>

#include "doravek/calendar/days.hpp"
#include "doravek/calendar/hearings.hpp"
#include "doravek/legaldata/calendar_date.hpp"

namespace doravek::calendar {
namespace {

using nlohmann::json;

constexpr std::size_t max_line_octets = 75;
constexpr int istanbul_offset_minutes = 180;
constexpr int timed_event_minutes = 60;

std::string text_of(const json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string compact_date(const calendar_date& day) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", day.year(), day.month(), day.day());
  return buffer;
}

// YYYYMMDDTHHMMSSZ of a moment given as seconds since 1970 (UTC).
std::string utc_stamp(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) rest += 86400, --days;
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "T%02d%02d%02dZ", static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return compact_date(calendar_date::from_days(day_count(days))) + buffer;
}

int remind_days(const json& entry) {
  const auto found = entry.find("remindDaysBefore");
  if (found == entry.end() || !found->is_number()) return 0;
  const double days = found->get<double>();
  return days >= 0 && days <= 366 ? static_cast<int>(days) : 0;
}

void write_event(std::string& out, const json& entry, const std::string& stamp) {
  const auto due = calendar_date::parse_iso(text_of(entry, "dueDate"));
  if (!due) return;
  const std::string title =
      agenda_title(text_of(entry, "kind"), text_of(entry, "ruleName"), text_of(entry, "label"));
  out += "BEGIN:VEVENT\r\n";
  out += ics_text_line("UID", text_of(entry, "id") + "@doravek");
  out += "DTSTAMP:" + stamp + "\r\n";
  const auto minutes = first_time_minutes(text_of(entry, "dueTime"));
  if (minutes) {
    const std::int64_t start = (due->to_days().value * 1440 + *minutes - istanbul_offset_minutes) * 60;
    out += "DTSTART:" + utc_stamp(start) + "\r\n";
    out += "DTEND:" + utc_stamp(start + timed_event_minutes * 60) + "\r\n";
  } else {
    out += "DTSTART;VALUE=DATE:" + compact_date(*due) + "\r\n";
    out += "DTEND;VALUE=DATE:" + compact_date(due->plus(day_count(1))) + "\r\n";
  }
  out += ics_text_line("SUMMARY", title);
  std::string description = text_of(entry, "note");
  const std::string case_name = text_of(entry, "caseFileName");
  if (!case_name.empty()) description = "Dosya: " + case_name + (description.empty() ? "" : "\n" + description);
  const std::string legal_ref = text_of(entry, "legalRef");
  if (!legal_ref.empty()) description += (description.empty() ? "" : "\n") + legal_ref;
  if (!description.empty()) out += ics_text_line("DESCRIPTION", description);
  const int days_before = remind_days(entry);
  out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
  out += ics_text_line("DESCRIPTION", title);
  out += days_before == 0 ? std::string("TRIGGER:PT0S\r\n") : "TRIGGER:-P" + std::to_string(days_before) + "D\r\n";
  out += "END:VALARM\r\nEND:VEVENT\r\n";
}

}  // namespace

std::string ics_escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\n";
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      continue;  // other control characters are not allowed in a TEXT value
    } else {
      out += c;
    }
  }
  return out;
}

std::string ics_fold(std::string_view line) {
  std::string out;
  std::size_t room = max_line_octets;
  std::size_t pos = 0;
  while (line.size() - pos > room) {
    std::size_t cut = pos + room;
    // Never between the bytes of one UTF-8 character: step back over continuation bytes.
    while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    if (cut == pos) cut = pos + room;
    out.append(line.substr(pos, cut - pos));
    out += "\r\n ";
    pos = cut;
    room = max_line_octets - 1;
  }
  out.append(line.substr(pos));
  out += "\r\n";
  return out;
}

std::string ics_text_line(std::string_view name, std::string_view value) {
  return ics_fold(std::string(name) + ":" + ics_escape(value));
}

std::string write_ics_feed(const json& reminders, std::int64_t now_ms) {
  std::string stamp = utc_stamp(now_ms / 1000 - (now_ms % 1000 < 0 ? 1 : 0));
  std::string out =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Doravek AI//Takvim//TR\r\nCALSCALE:GREGORIAN\r\n"
      "METHOD:PUBLISH\r\n";
  out += ics_text_line("X-WR-CALNAME", "Doravek AI Takvim");
  if (reminders.is_array())
    for (const auto& entry : reminders)
      if (entry.is_object()) write_event(out, entry, stamp);
  out += "END:VCALENDAR\r\n";
  return out;
}

}  // namespace doravek::calendar
