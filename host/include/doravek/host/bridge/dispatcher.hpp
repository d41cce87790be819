#pragma once
// The bridge is a table: a call {id, command, args} is looked up by name and answered with JSON or
// one Turkish error text. The dispatcher knows nothing of the web view; each transport (the web
// view's script-message channel, the JSON-lines stdio mode) feeds it requests and a reply sink.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "doravek/result.hpp"

namespace doravek::host::bridge {

using json = nlohmann::json;

// Where a transport delivers replies and channel messages. Any thread.
class reply_sink {
 public:
  virtual ~reply_sink() = default;
  virtual void send(const json& message) = 0;
};

struct call_origin {
  std::string window_label;  // "main"
  std::string origin;        // the window's page: "http://localhost:14199"
  // The call came from the page's main frame (the transport proved it), not from a frame embedded
  // in it.
  bool main_frame = false;
};

// One call in flight. Exactly the first resolve/reject is delivered; a handler may finish it later
// on another thread. Any thread.
class call {
 public:
  call(std::uint64_t id, json args, call_origin from, std::shared_ptr<reply_sink> sink);
  ~call();  // an unanswered call is rejected, so the page never waits forever

  const json& args() const { return m_args; }
  const call_origin& from() const { return m_from; }
  const std::shared_ptr<reply_sink>& sink() const { return m_sink; }

  void resolve(json value);
  void reject(std::string message);
  void finish(result<json> outcome);
  // For a call that by design never answers (the process ends first).
  void leave_unanswered() { m_done = true; }
  // Sends a message to the page's callback `channel` (progress events, host events).
  void emit(std::uint64_t channel, json payload) const;

 private:
  std::uint64_t m_id;
  json m_args;
  call_origin m_from;
  std::shared_ptr<reply_sink> m_sink;
  std::atomic<bool> m_done{false};
};

using handler = std::function<void(std::shared_ptr<call>)>;
using sync_handler = std::function<result<json>(const json& args, const call_origin& from)>;

inline constexpr const char* unexpected_error_text = "Beklenmeyen bir hata oluştu.";

class dispatcher {
 public:
  // Registering a name twice is an error.
  result<void> add(const std::string& name, handler h);
  result<void> add_sync(const std::string& name, sync_handler h);

  std::vector<std::string> names() const;
  bool has(const std::string& name) const;

  // Answers through `sink`: a malformed request, a page outside the allowed origins or an unknown
  // command is rejected; nothing a handler throws leaves this function. A call from an embedded
  // frame is refused, logged and left unanswered: replies reach only the main frame, whose own calls
  // share the frame's call ids. Any thread.
  void dispatch(const json& request, call_origin from, std::shared_ptr<reply_sink> sink) const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, handler> m_handlers;
};

// Host events the page listens to (`listenHostEvent`); emitted to every listener of a name.
class event_hub {
 public:
  std::uint64_t listen(std::string event, std::uint64_t callback, std::shared_ptr<reply_sink> sink);
  void unlisten(const std::string& event, std::uint64_t listener);
  void emit(const std::string& event, const json& payload) const;  // any thread
  void clear();

 private:
  struct listener {
    std::string event;
    std::uint64_t callback;
    std::weak_ptr<reply_sink> sink;
  };
  mutable std::mutex m_mutex;
  std::map<std::uint64_t, listener> m_listeners;
  std::uint64_t m_next = 1;
};

// Parses a JSON number id (page callbacks and handles are small integers).
std::optional<std::uint64_t> as_id(const json& value);

}  // namespace doravek::host::bridge
