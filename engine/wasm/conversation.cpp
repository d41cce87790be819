// The conversation rules as seen from the interface. Structures cross as JSON text; the stream
// reader is an object fed with the body's Uint8Array chunks. Nothing here throws: malformed input
// JSON reads as null and each rule treats a missing field as empty.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "doravek/conversation/event_stream.hpp"
#include "doravek/conversation/follow_up.hpp"
#include "doravek/conversation/questions.hpp"
#include "doravek/conversation/recovery.hpp"
#include "doravek/conversation/storage.hpp"
#include "doravek/conversation/turn.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

namespace conv = doravek::conversation;
using json = nlohmann::json;

// Keeps one stream reader alive across chunks for JavaScript. An event split between two chunks
// stays buffered in m_reader and appears only in the result of the push that completes it.
class event_stream_reader_js {
 public:
  // Returns the events completed by this chunk as a JSON array.
  std::string push(const emscripten::val& chunk) {
    // The chunk is copied into a string through a typed view over the string's buffer, as in the
    // connectors' byte copy but with no check for an empty chunk.
    const auto length = chunk["length"].as<std::size_t>();
    std::string bytes(length, '\0');
    emscripten::val(emscripten::typed_memory_view(length, reinterpret_cast<unsigned char*>(bytes.data())))
        .call<void>("set", chunk);
    json events = json::array();
    // Each event is moved from the reader's result into the array rather than copied.
    for (auto& event : m_reader.push(bytes)) events.push_back(std::move(event));
    return dump(events);
  }
  // Marks the end of the body; nothing is returned to JavaScript.
  void finish() { m_reader.finish(); }

 private:
  conv::event_stream_reader m_reader;
};

// The count crosses as a double both ways; the cast drops any fraction, so 12.7 becomes 12.
double typewriter_step(double pending) { return static_cast<double>(conv::typewriter_step(static_cast<std::size_t>(pending))); }

std::string typewriter_take(const std::string& pending) {
  const auto split = conv::typewriter_take(pending);
  // The split goes back as a two-element array [shown, rest], not as an object.
  return dump(json::array({split.shown, split.rest}));
}

std::string merge_stage(const std::string& stages, const std::string& event) {
  // Stages and event are both parsed; malformed JSON for either reads as null.
  return dump(conv::merge_stage(parse(stages), parse(event)));
}

std::string build_history(const std::string& messages, const std::string& summary, const std::string& chat_id) {
  const auto request = conv::build_history(parse(messages), parse(summary), chat_id);
  json out = {{"history", request.history}, {"covers", request.covers}};
  // summary is added only when build_history gives one, so the key is absent rather than null
  // otherwise.
  if (request.summary) out["summary"] = *request.summary;
  return dump(out);
}

std::string counter_history(const std::string& messages) { return dump(conv::counter_history(parse(messages))); }

std::string research_context(const std::string& messages, const std::string& exclude_ids, const std::string& summary) {
  // The history is dumped as JSON here, but research_context already returns text, which is passed
  // through.
  return conv::research_context(parse(messages), parse(exclude_ids), summary);
}

std::string compose_query(const std::string& parts) { return conv::compose_query(parse(parts)); }

std::string chat_title(const std::string& question) {
  const auto title = conv::chat_title(question);
  // The title is encoded as a JSON string, so quotes in it are escaped; no title gives null.
  return title ? dump(json(*title)) : "null";
}

std::string strip_questions(const std::string& answer) { return conv::strip_questions(answer); }
bool has_leftover_placeholder(const std::string& text) { return conv::has_leftover_placeholder(text); }
std::string rescued_tail(const std::string& received, const std::string& stored) {
  return conv::rescued_tail(received, stored);
}

// The parsed questions come back as JSON, while strip_questions above returns plain text.
std::string parse_questions(const std::string& answer) { return dump(conv::parse_questions(answer)); }

std::string compose_question_answers(const std::string& answers) {
  // The answers arrive as JSON text and the composed message goes back as plain text.
  return conv::compose_question_answers(parse(answers));
}

std::string route_follow_up(const std::string& text, const std::string& context) {
  // The follow-up context is JSON and the routing decision comes back as JSON.
  return dump(conv::route_follow_up(text, parse(context)));
}

std::string heal_rows(const std::string& rows, const std::string& rescues) {
  // Rows and rescues are both parsed; the healed rows go back as JSON.
  return dump(conv::heal_rows(parse(rows), parse(rescues)));
}

std::string heal_candidates(const std::string& rows) { return dump(conv::heal_candidates(parse(rows))); }

std::string message_from_row(const std::string& row, double now_ms) {
  // now_ms is truncated to whole milliseconds before the row is converted.
  return dump(conv::message_from_row(parse(row), static_cast<std::int64_t>(now_ms)));
}

std::string recovery_outcome(const std::string& shown, const emscripten::val& stored) {
  // Only a JavaScript string becomes a stored value; any other value, such as null or undefined,
  // is passed as nullopt.
  return conv::recovery_outcome(shown, stored.isString() ? std::optional(stored.as<std::string>()) : std::nullopt);
}

std::string filter_signature(const std::string& value) { return conv::filter_signature(parse(value)); }
// The query stays plain text while the filters are parsed from JSON.
std::string search_signature(const std::string& query, const std::string& filters) {
  return conv::search_signature(query, parse(filters));
}

std::string slim_snapshot(const std::string& payload) {
  const auto slim = conv::slim_snapshot(parse(payload));
  // Gives JSON null when slim_snapshot produces nothing.
  return slim ? dump(*slim) : "null";
}

std::string rotate_draft_versions(const std::string& stored, const std::string& incoming, double now_ms) {
  // Stored and incoming versions are parsed from JSON; now_ms is truncated to whole milliseconds.
  return dump(conv::rotate_draft_versions(parse(stored), parse(incoming), static_cast<std::int64_t>(now_ms)));
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_conversation) {
  // Registered with a no-argument constructor; each instance made from JavaScript holds C++ memory
  // until delete() is called on it.
  emscripten::class_<event_stream_reader_js>("ConversationEventStreamReader")
      .constructor<>()
      .function("push", &event_stream_reader_js::push)
      .function("finish", &event_stream_reader_js::finish);
  emscripten::function("conversationTypewriterStep", &typewriter_step);
  emscripten::function("conversationTypewriterTake", &typewriter_take);
  emscripten::function("conversationMergeStage", &merge_stage);
  emscripten::function("conversationBuildHistory", &build_history);
  emscripten::function("conversationCounterHistory", &counter_history);
  emscripten::function("conversationResearchContext", &research_context);
  emscripten::function("conversationComposeQuery", &compose_query);
  emscripten::function("conversationChatTitle", &chat_title);
  emscripten::function("conversationParseQuestions", &parse_questions);
  emscripten::function("conversationStripQuestions", &strip_questions);
  emscripten::function("conversationComposeQuestionAnswers", &compose_question_answers);
  emscripten::function("conversationRouteFollowUp", &route_follow_up);
  emscripten::function("conversationHasLeftoverPlaceholder", &has_leftover_placeholder);
  emscripten::function("conversationHealCandidates", &heal_candidates);
  emscripten::function("conversationHealRows", &heal_rows);
  emscripten::function("conversationMessageFromRow", &message_from_row);
  emscripten::function("conversationRecoveryOutcome", &recovery_outcome);
  emscripten::function("conversationRescuedTail", &rescued_tail);
  emscripten::function("conversationFilterSignature", &filter_signature);
  emscripten::function("conversationSearchSignature", &search_signature);
  emscripten::function("conversationSlimSnapshot", &slim_snapshot);
  emscripten::function("conversationRotateDraftVersions", &rotate_draft_versions);
}
