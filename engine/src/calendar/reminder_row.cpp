#include "doravek/calendar/reminder_row.hpp"

#include "doravek/legaldata/calendar_date.hpp"

namespace doravek::calendar {
namespace {

using nlohmann::json;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string text_of(const json& row, const char* key) {
  if (!row.is_object()) return {};
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

json text_or_null(const json& row, const char* key) {
  if (!row.is_object()) return nullptr;
  const auto found = row.find(key);
  return found != row.end() && found->is_string() && !found->get_ref<const std::string&>().empty() ? *found
                                                                                                    : json(nullptr);
}

int remind_days(const json& value) {
  if (!value.is_number()) return 3;
  const double days = value.get<double>();
  for (const int allowed : {0, 1, 3, 7, 14})
    if (days == allowed) return allowed;
  return 3;
}

std::string known_source(const std::string& source) {
  return source == "mcp" || source == "uyap" || source == "sohbet" ? source : "app";
}

// Reads `count` digits at `pos`; -1 when they are not all digits.
int digits(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!is_digit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> timestamp_ms(std::string_view text) {
  const auto date = calendar_date::parse_iso(text.substr(0, 10));
  if (!date || text.size() < 19 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const int hours = digits(text, 11, 2), minutes = digits(text, 14, 2), seconds = digits(text, 17, 2);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60) return std::nullopt;
  std::size_t pos = 19;
  std::int64_t millis = 0;
  if (pos < text.size() && text[pos] == '.') {
    std::int64_t scale = 100;
    for (++pos; pos < text.size() && is_digit(text[pos]); ++pos, scale /= 10) millis += (text[pos] - '0') * scale;
  }
  std::int64_t offset_minutes = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    const int off_hours = digits(text, pos + 1, 2);
    if (off_hours < 0) return std::nullopt;
    pos += 3;
    int off_minutes = 0;
    if (pos < text.size() && text[pos] == ':') ++pos;
    if (pos < text.size()) {
      off_minutes = digits(text, pos, 2);
      if (off_minutes < 0) return std::nullopt;
      pos += 2;
    }
    offset_minutes = sign * (off_hours * 60 + off_minutes);
  }
  if (pos != text.size()) return std::nullopt;
  const std::int64_t local_seconds = date->to_days().value * 86400 + hours * 3600 + minutes * 60 + seconds;
  return (local_seconds - offset_minutes * 60) * 1000 + millis;
}

json reminder_from_row(const json& row) {
  const json& case_file = row.is_object() && row.contains("case_files") ? row["case_files"] : json();
  json case_name = text_or_null(case_file, "client_name");
  if (case_name.is_null()) case_name = text_or_null(case_file, "name");
  const auto created = timestamp_ms(text_of(row, "created_at"));
  return {
      {"id", text_of(row, "id")},
      {"caseFileId", text_or_null(row, "case_file_id")},
      {"caseFileName", case_name},
      {"kind", text_of(row, "kind") == "sure" ? "sure" : "hatirlatici"},
      {"label", text_of(row, "label")},
      {"note", text_or_null(row, "note")},
      {"dueDate", text_of(row, "due_date").substr(0, 10)},
      {"dueTime", text_or_null(row, "due_time").is_null() ? json(nullptr) : json(text_of(row, "due_time").substr(0, 5))},
      {"remindDaysBefore", remind_days(row.is_object() ? row.value("remind_days_before", json()) : json())},
      {"ruleId", text_or_null(row, "rule_id")},
      {"ruleName", text_or_null(row, "rule_name")},
      {"category", text_or_null(row, "category")},
      {"legalRef", text_or_null(row, "legal_ref")},
      {"startDate", text_or_null(row, "start_date")},
      {"mode", text_or_null(row, "mode")},
      {"doneAt", text_or_null(row, "done_at")},
      {"source", known_source(text_of(row, "source"))},
      {"createdAt", created ? json(*created) : json(nullptr)},
  };
}

json row_from_reminder(const json& reminder) {
  const std::string mode = text_of(reminder, "mode");
  return {
      {"case_file_id", text_or_null(reminder, "caseFileId")},
      {"kind", text_of(reminder, "kind") == "hatirlatici" ? "hatirlatici" : "sure"},
      {"label", text_of(reminder, "label")},
      {"note", text_or_null(reminder, "note")},
      {"due_date", text_of(reminder, "dueDate")},
      {"due_time", text_or_null(reminder, "dueTime").is_null() ? json(nullptr)
                                                               : json(text_of(reminder, "dueTime").substr(0, 5))},
      {"remind_days_before", remind_days(reminder.is_object() ? reminder.value("remindDaysBefore", json()) : json())},
      {"rule_id", text_or_null(reminder, "ruleId")},
      {"rule_name", text_or_null(reminder, "ruleName")},
      {"category", text_or_null(reminder, "category")},
      {"legal_ref", text_or_null(reminder, "legalRef")},
      {"start_date", text_or_null(reminder, "startDate")},
      {"mode", mode == "takvim" || mode == "is-gunu" ? json(mode) : json(nullptr)},
      {"done_at", text_or_null(reminder, "doneAt")},
      {"source", known_source(text_of(reminder, "source"))},
  };
}

json legacy_rows(const json& legacy_list, std::string_view user_id, const std::vector<std::string>& ids) {
  json rows = json::array();
  if (!legacy_list.is_array()) return rows;
  std::size_t next_id = 0;
  for (const auto& entry : legacy_list) {
    if (!entry.is_object() || text_of(entry, "dueDate").empty() || next_id >= ids.size()) continue;
    std::string label = text_of(entry, "label");
    if (label.empty()) label = text_of(entry, "ruleName");
    if (label.empty()) label = "Süre";
    rows.push_back({
        {"id", ids[next_id++]},
        {"user_id", std::string(user_id)},
        {"kind", "sure"},
        {"label", label},
        {"due_date", text_of(entry, "dueDate")},
        {"remind_days_before", 3},
        {"rule_id", text_or_null(entry, "ruleId")},
        {"rule_name", text_or_null(entry, "ruleName")},
        {"category", text_or_null(entry, "category")},
        {"legal_ref", text_or_null(entry, "legalRef")},
        {"start_date", text_or_null(entry, "startDate")},
        {"mode", text_of(entry, "mode") == "is-gunu" ? "is-gunu" : "takvim"},
        {"source", "app"},
    });
  }
  return rows;
}

}  // namespace doravek::calendar
