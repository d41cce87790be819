#pragma once
// The pure steps of one assistant turn: the typewriter, progress stages, the history and query
// sent with a question, and the conversation's title. Structures are the interface's own message
// and row objects (JSON); every length is counted in UTF-16 units.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::conversation {

using json = nlohmann::json;

// ---- typewriter ----------------------------------------------------------------------------------
// Characters moved per 16 ms tick: a 15.625th of the backlog (250 ms worth of ticks), at least one.
std::size_t typewriter_step(std::size_t pending_units);

struct typewriter_split {
  std::string shown;  // moves to the visible text now
  std::string rest;   // stays pending
};
// One tick over the pending text. The cut never falls inside a surrogate pair (an emoji is moved
// whole, one unit more than the step), so the visible text never holds half a character.
typewriter_split typewriter_take(std::string_view pending);

// ---- stages --------------------------------------------------------------------------------------
// Merges a `stage` event into the list: a known key is replaced, a new key is added only while
// it is `active` (a late `done` for a stage never shown stays invisible).
json merge_stage(const json& stages, const json& event);

// ---- history ---------------------------------------------------------------------------------------
struct history_request {
  json history = json::array();        // [{role, text}] to send
  std::optional<std::string> summary;  // the running summary, when the entries it covers were left out
  std::size_t covers = 0;              // entries the next summary will cover
};

// `messages`: every message of the conversation before this turn ({kind, text, sources}).
// `summary`: {chatId, text, covered} or null; used only when it belongs to `chat_id`.
history_request build_history(const json& messages, const json& summary, std::string_view chat_id);

// An assistant text with each `[K<n>]` replaced by the decision it stood for in that answer's
// sources ("(<court> <chamber> <case number> E. <date>)"), or by "[önceki tur kararı]".
std::string resolve_markers(std::string_view text, const json& sources);

// History of a counter-argument turn: the last 8 user and assistant messages, counter answers left out.
json counter_history(const json& messages);

// Context of a deep-research turn: the summary (when given) and the last 4 messages other than
// those in `exclude_ids` (the answer asked about and its question), as "Soru: …" / "Cevap: …" lines
// (white space collapsed, 300 characters each), joined by a blank line.
std::string research_context(const json& messages, const json& exclude_ids, std::string_view summary_text);

// ---- query ---------------------------------------------------------------------------------------
// `parts`: {question, attachments (text already laid out by document intake), site: {site, findings},
// caseContext: {text, documents, decisions, statutes, truncated}, pinned: [{text}]}.
std::string compose_query(const json& parts);

inline constexpr std::size_t pinned_item_units = 8000;
inline constexpr std::size_t pinned_total_units = 30000;

// ---- title ---------------------------------------------------------------------------------------
// The first question trimmed, cut to 60 characters, first letter upper case; nothing when empty.
std::optional<std::string> chat_title(std::string_view question);

}  // namespace doravek::conversation
