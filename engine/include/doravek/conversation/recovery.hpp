#pragma once
// Reading stored conversations back: answers left `streaming`, healing them from the server's
// recovery rows, and deciding what a dropped turn shows once the wait is over.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace doravek::conversation {

using json = nlohmann::json;

inline constexpr std::int64_t pending_window_ms = 150'000;
inline constexpr std::string_view interrupted_message = "Yanıt yarıda kesildi. Tekrar deneyin.";

// A masking placeholder such as "[MUVEKKIL_1]" still in the text: the map that restores it is
// missing on this device, so the text must not be shown.
bool has_leftover_placeholder(std::string_view text);

// Ids of the assistant rows worth looking up in the recovery table: those without text and the
// last 30 with text.
json heal_candidates(const json& rows);

struct heal_decision {
  bool use = false;
  json row;  // the row with the rescued text applied (when used)
};
// The rules for one row and its recovery entry (`metin` already restored, `veri`).
heal_decision heal_row(const json& row, const json& rescue);

// Every row healed from `rescues` (an object keyed by message id). Returns
// {rows, updated: [changed rows to write back], used: [recovery ids to delete]}.
json heal_rows(const json& rows, const json& rescues);

// A `chat_messages` row as a workspace message. `now_ms` is the caller's clock: an answer still
// `streaming` without text and younger than 150 s comes back `pending` with `pendingMs` left.
json message_from_row(const json& row, std::int64_t now_ms);

// After a dropped turn and the wait for the server's copy: "stored" (show `stored`), "kept" (keep
// what was shown, warn) or "error".
std::string recovery_outcome(std::string_view shown, const std::optional<std::string>& stored);

// Deep research heals by appending only what lies beyond the text already received.
std::string rescued_tail(std::string_view received, std::string_view stored);

// Milliseconds since the epoch of an ISO 8601 time as the backend writes it; nothing when unreadable.
std::optional<std::int64_t> parse_timestamp(std::string_view iso);

}  // namespace doravek::conversation
