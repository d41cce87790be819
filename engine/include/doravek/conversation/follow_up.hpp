#pragma once
// Where a text typed into a running conversation goes: the open petition draft, a review of an
// attached petition, the last draft, a counter-argument or deep-research turn, or a plain turn.
#include <nlohmann/json.hpp>
#include <string_view>

namespace doravek::conversation {

// `context`: {draftOpen, attachments: [{name, kind, chars}], draftPreparedRecently,
// finishedDraftRecently, messages: [{id, kind, text, status, variant}]}.
// Returns {route} with route one of "draft-instruction", "review-attachment" (with `attachment`, the
// file's name), "draft-change", "counter" and "research" (with `answerId`), "sohbet".
nlohmann::json route_follow_up(std::string_view text, const nlohmann::json& context);

// The single requests, exposed for their own tests.
bool is_edit_request(std::string_view text);
bool points_at_attachment(std::string_view text);
bool is_counter_request(std::string_view text);
bool is_research_request(std::string_view text);

}  // namespace doravek::conversation
