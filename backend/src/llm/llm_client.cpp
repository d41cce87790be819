// OpenAI-compatible chat completions over cpp-httplib. The upstream is outside input: its stream is
// read line by line with a cap on a line's length, and anything that is not the expected JSON is
// skipped rather than trusted.
#include "llm/llm_client.hpp"

#include <chrono>

#include "app.hpp"

namespace doravek::backend::llm {

namespace {

using clock = std::chrono::steady_clock;

// A line of the upstream stream longer than this is not a delta any model sends; the stream is
// treated as broken instead of growing the buffer without end.
constexpr std::size_t max_line_bytes = 1 << 20;
// A non-streamed answer larger than 4 MiB (4 << 20 bytes) stops the download and fails with
// `code_bad_answer`.
constexpr std::size_t max_json_answer_bytes = 4 << 20;

// `origin` is what `httplib::Client` connects to, and `path` is the request path on it.
struct target {
  std::string origin;  // scheme://host:port
  std::string path;    // /v1/chat/completions
};

target split_url(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  const auto scheme_end = base.find("://");
  const auto path_start = scheme_end == std::string::npos ? std::string::npos : base.find('/', scheme_end + 3);
  return {base.substr(0, path_start), (path_start == std::string::npos ? "" : base.substr(path_start)) + "/chat/completions"};
}

// Invalid UTF-8 in the messages is replaced during `dump` instead of throwing. The bearer header
// is sent only when a key is set.
httplib::Request make_request(const endpoint& to, const target& where, const json& body) {
  httplib::Request request;
  request.method = "POST";
  request.path = where.path;
  request.set_header("Content-Type", "application/json");
  if (!to.api_key.empty()) request.set_header("Authorization", "Bearer " + to.api_key);
  request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return request;
}

// One value drives all three timeouts. The read timeout also bounds the gap between stream chunks.
void set_timeouts(httplib::Client& client, int seconds) {
  client.set_connection_timeout(seconds, 0);
  client.set_read_timeout(seconds, 0);
  client.set_write_timeout(seconds, 0);
}

// A read error counts as a timeout only when the caller measured that no byte arrived for about
// the whole timeout. Otherwise it means the connection dropped. All other errors report the server
// as unreachable.
doravek::unexpected transport_failure(httplib::Error error, bool waited_out) {
  if (error == httplib::Error::ConnectionTimeout || (error == httplib::Error::Read && waited_out))
    return fail(code_timeout, "llm", "Dil modeli zamanında yanıt vermedi. Tekrar deneyin.");
  if (error == httplib::Error::Read)
    return fail(code_unreachable, "llm", "Dil modeli sunucusuyla bağlantı koptu. Tekrar deneyin.");
  return fail(code_unreachable, "llm", "Dil modeli sunucusuna ulaşılamadı.");
}

doravek::unexpected status_failure(int status) {
  return fail(code_upstream, "llm", "Dil modeli sunucusu hata verdi (kod " + std::to_string(status) + ").");
}

// The content of one streamed chunk, or an empty text for anything else.
std::string delta_of(const std::string& payload) {
  // Parsing without exceptions turns malformed JSON into a discarded value, which fails
  // `is_object` and yields empty text. Only the first choice is read.
  auto chunk = json::parse(payload, nullptr, false);
  if (!chunk.is_object() || !chunk.contains("choices") || !chunk["choices"].is_array() || chunk["choices"].empty()) return {};
  const auto& choice = chunk["choices"][0];
  if (!choice.is_object() || !choice.contains("delta") || !choice["delta"].is_object()) return {};
  const auto& delta = choice["delta"];
  return delta.contains("content") && delta["content"].is_string() ? delta["content"].get<std::string>() : std::string{};
}

// The finish_reason of one streamed chunk, or an empty text.
std::string finish_reason_of(const std::string& payload) {
  // Parses the payload a second time, separately from `delta_of`, so a chunk carrying both content
  // and a finish reason yields both.
  auto chunk = json::parse(payload, nullptr, false);
  if (!chunk.is_object() || !chunk.contains("choices") || !chunk["choices"].is_array() || chunk["choices"].empty()) return {};
  const auto& choice = chunk["choices"][0];
  return choice.is_object() && choice.contains("finish_reason") && choice["finish_reason"].is_string()
             ? choice["finish_reason"].get<std::string>()
             : std::string{};
}

// Models asked for JSON sometimes fence it as Markdown anyway.
std::string strip_fence(std::string text) {
  // Example: "```json\n{...}\n```" keeps the text from after the first newline up to the last
  // fence, giving "{...}\n". With a single fence, `rfind` finds the opening one, `close <= body`
  // holds, and the text is returned unchanged.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text.compare(first, 3, "```") != 0) return text;
  const auto body = text.find('\n', first);
  const auto close = text.rfind("```");
  if (body == std::string::npos || close <= body) return text;
  return text.substr(body + 1, close - body - 1);
}

}  // namespace

// Only the URL is required. An empty key or model is passed on as is.
bool configured(const settings& s) { return !s.llm_url.empty(); }

endpoint endpoint_from(const settings& s) { return {s.llm_url, s.llm_key, s.llm_model, s.llm_timeout}; }

result<void> stream_chat(const endpoint& to, const json& messages, const std::function<bool(const std::string&)>& on_delta,
                         std::string* finish_reason) {
  // A new client per call, so no connection is reused between calls.
  const target where = split_url(to.base_url);
  httplib::Client client(where.origin);
  set_timeouts(client, to.timeout_seconds);
  httplib::Request request = make_request(to, where, {{"model", to.model}, {"stream", true}, {"messages", messages}});
  request.set_header("Accept", "text/event-stream");

  int status = 0;
  bool stopped_by_caller = false;
  bool line_too_long = false;
  std::string pending;
  auto last_byte = clock::now();
  // Runs before any content arrives, so `status` is already set when the receiver decides whether
  // to parse.
  request.response_handler = [&](const httplib::Response& r) {
    status = r.status;
    return true;
  };
  // Splits the received bytes on newlines. A partial last line stays in `pending` until the next
  // chunk completes it.
  request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    last_byte = clock::now();
    // The error body is read to the end but ignored. `status_failure` is reported after `send`
    // returns.
    if (status / 100 != 2) return true;  // an error body is drained, not parsed
    pending.append(data, length);
    std::size_t start = 0, end;
    while ((end = pending.find('\n', start)) != std::string::npos) {
      std::string_view line(pending.data() + start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Lines that are not `data:` (event names, comments, blank separators) are skipped, and each
      // `data:` line is parsed on its own.
      if (line.rfind("data:", 0) != 0) continue;
      line.remove_prefix(5);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      // The `[DONE]` sentinel does not end reading. The stream ends when the server closes it.
      if (line == "[DONE]") continue;
      const std::string payload(line);
      // Each non-empty finish reason overwrites the previous one, and chunks without one leave it
      // unchanged, so the last one sent wins.
      if (finish_reason)
        if (std::string reason = finish_reason_of(payload); !reason.empty()) *finish_reason = std::move(reason);
      const std::string delta = delta_of(payload);
      // Returning false makes httplib abort the transfer. `stopped_by_caller` records that this
      // was wanted.
      if (!delta.empty() && !on_delta(delta)) {
        stopped_by_caller = true;
        return false;
      }
    }
    pending.erase(0, start);
    // Checked after the complete lines are erased, so only an unterminated line longer than 1 MiB
    // fails the stream.
    if (pending.size() > max_line_bytes) {
      line_too_long = true;
      return false;
    }
    return true;
  };

  httplib::Response response;
  httplib::Error error = httplib::Error::Success;
  const bool sent = client.send(request, response, error);
  // Checked before `sent`, because an abort requested by the caller also makes `send` return
  // false, yet it counts as success.
  if (stopped_by_caller) return {};
  if (line_too_long) return fail(code_bad_answer, "llm", "Dil modelinin yanıtı okunamadı.");
  // Example: with a 60 s timeout, a read error after 59.8 s or more without a byte counts as a
  // timeout. `last_byte` starts before `send`, so a server that never answers is measured from the
  // request.
  if (!sent) return transport_failure(error, clock::now() - last_byte >= std::chrono::seconds(to.timeout_seconds) - std::chrono::milliseconds(200));
  // A non-2xx reply still arrives as a successful send, so the status is checked separately.
  if (status / 100 != 2) return status_failure(status);
  return {};
}

result<json> json_chat(const endpoint& to, const json& messages) {
  const target where = split_url(to.base_url);
  httplib::Client client(where.origin);
  set_timeouts(client, to.timeout_seconds);
  httplib::Request request = make_request(
      to, where, {{"model", to.model}, {"stream", false}, {"response_format", {{"type", "json_object"}}}, {"messages", messages}});
  std::string body;
  bool too_long = false;
  auto last_byte = clock::now();
  // The body is collected here, and `response.body` is not read.
  request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    last_byte = clock::now();
    body.append(data, length);
    // Once over the cap, the receiver returns false and httplib stops reading.
    too_long = body.size() > max_json_answer_bytes;
    return !too_long;
  };
  httplib::Response response;
  httplib::Error error = httplib::Error::Success;
  const bool sent = client.send(request, response, error);
  if (too_long) return fail(code_bad_answer, "llm", "Dil modelinin yanıtı okunamadı.");
  if (!sent) return transport_failure(error, clock::now() - last_byte >= std::chrono::seconds(to.timeout_seconds) - std::chrono::milliseconds(200));
  if (response.status / 100 != 2) return status_failure(response.status);
  // A body that is not JSON, or lacks a string `choices[0].message.content`, leaves `content` null
  // and fails below.
  const json outer = json::parse(body, nullptr, false);
  const json* content = nullptr;
  if (outer.is_object() && outer.contains("choices") && outer["choices"].is_array() && !outer["choices"].empty()) {
    const json& choice = outer["choices"][0];
    if (choice.is_object() && choice.contains("message") && choice["message"].is_object() && choice["message"].contains("content") &&
        choice["message"]["content"].is_string())
      content = &choice["message"]["content"];
  }
  if (!content) return fail(code_bad_answer, "llm", "Dil modelinin yanıtı okunamadı.");
  // The inner answer must itself be a JSON object. An array, a bare string or unparsable text
  // fails with a message separate from a missing `content`.
  json parsed = json::parse(strip_fence(content->get<std::string>()), nullptr, false);
  if (!parsed.is_object()) return fail(code_bad_answer, "llm", "Dil modelinin yanıtı beklenen biçimde değil.");
  return parsed;
}

// Shared by the HTTP reply and the stream event, so both show the same text.
const char* const not_configured_message =
    "Bu işlem bir dil modeli gerektiriyor; sunucuda dil modeli ayarlanmamış.";

void reply_not_configured(httplib::Response& res) {
  // Uses 503, since the request was valid but the server has no model configured.
  reply_json(res, 503, {{"error", not_configured_message}, {"code", code_not_configured}});
}

json not_configured_event() { return {{"type", "error"}, {"message", not_configured_message}, {"code", code_not_configured}}; }

// Passes the failure's message and code through unchanged, in the same shape as
// `not_configured_event`.
json error_event(const doravek::error& e) { return {{"type", "error"}, {"message", e.message}, {"code", e.code}}; }

}  // namespace doravek::backend::llm
