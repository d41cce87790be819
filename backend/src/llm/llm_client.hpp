#pragma once
// The gateway's one way to a language model: an OpenAI-compatible /chat/completions endpoint named
// by DORAVEK_LLM_URL (hosted or on this machine). Every server function that writes with a model
// goes through here, so the time-out, the Turkish failure texts and the answer for "no model set
// up" are the same everywhere.
#include <functional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "doravek/result.hpp"

namespace doravek::backend {
struct settings;
}

namespace doravek::backend::llm {

using json = nlohmann::json;

struct endpoint {
  std::string base_url;  // e.g. http://127.0.0.1:8080/v1; "/chat/completions" is appended
  std::string api_key;   // sent as a bearer token when not empty
  std::string model;
  int timeout_seconds = 60;  // waiting for the connection, for the first byte and between chunks
};

// Whether the gateway has a model to forward to.
bool configured(const settings& s);
endpoint endpoint_from(const settings& s);

// Failure codes carried by the results below (the messages are Turkish and shown unchanged).
inline constexpr const char* code_not_configured = "llm_not_configured";
inline constexpr const char* code_unreachable = "llm_unreachable";
inline constexpr const char* code_timeout = "llm_timeout";
inline constexpr const char* code_upstream = "llm_upstream";
inline constexpr const char* code_bad_answer = "llm_bad_answer";

// `messages` is the OpenAI list [{role, content}]. Each non-empty content delta goes to
// `on_delta`; returning false from it stops reading (nothing more is wanted). Succeeds when the
// upstream stream ended normally. `finish_reason`, when given, receives the last finish_reason the
// model sent ("stop", "length", …; empty when it sent none).
result<void> stream_chat(const endpoint& to, const json& messages, const std::function<bool(const std::string&)>& on_delta,
                         std::string* finish_reason = nullptr);

// One completion in JSON mode (`response_format: json_object`), parsed; an answer that is not a
// JSON object fails with code_bad_answer.
result<json> json_chat(const endpoint& to, const json& messages);

// The single answer of a function that needs a model when none is set up: as an HTTP reply
// (status 503, {error, code}) and as a stream's error event.
extern const char* const not_configured_message;
void reply_not_configured(httplib::Response& res);
json not_configured_event();

// A failure as a stream's error event {type: "error", message, code}.
json error_event(const doravek::error& e);

}  // namespace doravek::backend::llm
