#include "command_table.hpp"
#include "doravek/conversation/event_stream.hpp"
#include "doravek/conversation/follow_up.hpp"
#include "doravek/conversation/questions.hpp"
#include "doravek/conversation/recovery.hpp"
#include "doravek/conversation/storage.hpp"
#include "doravek/conversation/turn.hpp"

namespace doravek::cli {
namespace {

namespace conv = conversation;

std::string text_of(const json& args, const char* key) {
  const auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

json arg(const json& args, const char* key) { return args.contains(key) ? args.at(key) : json(); }

// The body is given as text (its UTF-8 bytes are the stream); `chunk` splits it to show framing.
const command_registrar read_stream{"conversation.readEventStream", [](const json& a) -> result<json> {
  const std::string body = text_of(a, "body");
  const std::size_t chunk = std::max<std::size_t>(1, a.value("chunk", body.size()));
  conv::event_stream_reader reader;
  json events = json::array();
  for (std::size_t pos = 0; pos < body.size(); pos += chunk)
    for (auto& event : reader.push(std::string_view(body).substr(pos, chunk))) events.push_back(std::move(event));
  reader.finish();
  return events;
}};

const command_registrar history{"conversation.buildHistory", [](const json& a) -> result<json> {
  const auto request = conv::build_history(arg(a, "messages"), arg(a, "summary"), text_of(a, "chatId"));
  json out = {{"history", request.history}, {"covers", request.covers}};
  if (request.summary) out["summary"] = *request.summary;
  return out;
}};

const command_registrar query{"conversation.composeQuery", [](const json& a) -> result<json> {
  return json(conv::compose_query(a));
}};

const command_registrar title{"conversation.chatTitle", [](const json& a) -> result<json> {
  const auto t = conv::chat_title(text_of(a, "question"));
  return t ? json(*t) : json();
}};

const command_registrar questions{"conversation.parseQuestions", [](const json& a) -> result<json> {
  const std::string answer = text_of(a, "answer");
  return json{{"questions", conv::parse_questions(answer)}, {"shown", conv::strip_questions(answer)}};
}};

const command_registrar follow_up{"conversation.routeFollowUp", [](const json& a) -> result<json> {
  return conv::route_follow_up(text_of(a, "text"), arg(a, "context"));
}};

const command_registrar heal{"conversation.healRows", [](const json& a) -> result<json> {
  return conv::heal_rows(arg(a, "rows"), arg(a, "rescues"));
}};

const command_registrar from_row{"conversation.messageFromRow", [](const json& a) -> result<json> {
  return conv::message_from_row(arg(a, "row"), a.value("nowMs", std::int64_t{0}));
}};

const command_registrar signature{"conversation.searchSignature", [](const json& a) -> result<json> {
  return json(conv::search_signature(text_of(a, "query"), arg(a, "filters")));
}};

const command_registrar snapshot{"conversation.slimSnapshot", [](const json& a) -> result<json> {
  const auto slim = conv::slim_snapshot(arg(a, "payload"));
  return slim ? *slim : json();
}};

const command_registrar drafts{"conversation.rotateDraftVersions", [](const json& a) -> result<json> {
  return conv::rotate_draft_versions(arg(a, "stored"), arg(a, "incoming"), a.value("nowMs", std::int64_t{0}));
}};

}  // namespace
}  // namespace doravek::cli
