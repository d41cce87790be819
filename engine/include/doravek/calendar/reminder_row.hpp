#pragma once
// The reminder as the backend stores it (snake_case row) and as the interface holds it (camelCase).
// Rows come from the backend and from older clients; every field is read defensively.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::calendar {

// Milliseconds since 1970 of a PostgreSQL/ISO timestamp ("2026-12-15 14:03:07.25+03",
// "2026-12-15T11:03:07Z"); nothing when it is not one.
std::optional<std::int64_t> timestamp_ms(std::string_view text);

// Backend row (with `case_files: {name, client_name}` read along) → interface reminder.
nlohmann::json reminder_from_row(const nlohmann::json& row);

// Interface reminder → the row's writable columns (no id: the caller adds it on insert).
nlohmann::json row_from_reminder(const nlohmann::json& reminder);

// Entries of the old local deadline list (`morun.deadlines.v1`) → rows to insert. Ids are given by
// the caller (the engine has no randomness), one per entry; entries without a due date are skipped
// and use no id.
nlohmann::json legacy_rows(const nlohmann::json& legacy_list, std::string_view user_id,
                           const std::vector<std::string>& ids);

}  // namespace doravek::calendar
