#include "doravek/host/bridge/dispatcher.hpp"

#include <cstdio>

#include "doravek/host/config.hpp"

namespace doravek::host::bridge {

namespace {

// The command name of a refused call, for the log: page text, so cut short and kept to plain ASCII.
std::string printable_command(const json& request) {
  if (!request.contains("command") || !request["command"].is_string()) return "?";
  std::string out;
  for (char c : request["command"].get_ref<const std::string&>()) {
    if (out.size() == 64) break;
    out += (c >= 0x21 && c <= 0x7e) ? c : '?';
  }
  return out;
}

}  // namespace

call::call(std::uint64_t id, json args, call_origin from, std::shared_ptr<reply_sink> sink)
    : m_id(id), m_args(std::move(args)), m_from(std::move(from)), m_sink(std::move(sink)) {}

call::~call() { reject(unexpected_error_text); }

void call::resolve(json value) {
  if (m_done.exchange(true)) return;
  m_sink->send(json{{"id", m_id}, {"ok", true}, {"value", std::move(value)}});
}

void call::reject(std::string message) {
  if (m_done.exchange(true)) return;
  m_sink->send(json{{"id", m_id}, {"ok", false}, {"error", std::move(message)}});
}

void call::finish(result<json> outcome) {
  if (outcome) resolve(std::move(*outcome));
  else reject(outcome.error().message);
}

void call::emit(std::uint64_t channel, json payload) const {
  m_sink->send(json{{"callback", channel}, {"payload", std::move(payload)}});
}

result<void> dispatcher::add(const std::string& name, handler h) {
  std::lock_guard lock(m_mutex);
  if (!h) return fail("bridge.empty_handler", "bridge", "Komut için işleyici yok: " + name);
  if (!m_handlers.emplace(name, std::move(h)).second)
    return fail("bridge.duplicate", "bridge", "Komut iki kez kaydedildi: " + name);
  return {};
}

result<void> dispatcher::add_sync(const std::string& name, sync_handler h) {
  if (!h) return add(name, nullptr);
  return add(name, [h = std::move(h)](std::shared_ptr<call> c) { c->finish(h(c->args(), c->from())); });
}

std::vector<std::string> dispatcher::names() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> out;
  for (const auto& [name, _] : m_handlers) out.push_back(name);
  return out;
}

bool dispatcher::has(const std::string& name) const {
  std::lock_guard lock(m_mutex);
  return m_handlers.count(name) != 0;
}

void dispatcher::dispatch(const json& request, call_origin from, std::shared_ptr<reply_sink> sink) const {
  if (!request.is_object() || !request.contains("id")) return;  // nothing to answer to
  auto id = as_id(request["id"]);
  if (!id) return;
  if (!from.main_frame) {
    std::fprintf(stderr, "[bridge] gömülü çerçeveden gelen çağrı reddedildi: %s (%s)\n",
                 printable_command(request).c_str(), from.origin.c_str());
    return;
  }
  const json& args = request.contains("args") ? request["args"] : json::object();
  auto c = std::make_shared<call>(*id, args.is_null() ? json::object() : args, std::move(from), std::move(sink));
  if (c->from().window_label != config::main_window_label || !config::is_allowed_origin(c->from().origin)) {
    c->reject("Bu sayfa masaüstü komutlarını kullanamaz.");
    return;
  }
  if (!request.contains("command") || !request["command"].is_string() || !c->args().is_object()) {
    c->reject("Geçersiz komut isteği.");
    return;
  }
  const std::string name = request["command"].get<std::string>();
  handler h;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_handlers.find(name);
    if (it != m_handlers.end()) h = it->second;
  }
  if (!h) {
    c->reject("Bilinmeyen komut: " + name);
    return;
  }
  try {
    h(c);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[bridge] %s: %s\n", name.c_str(), e.what());
    c->reject(unexpected_error_text);
  } catch (...) {
    c->reject(unexpected_error_text);
  }
}

std::optional<std::uint64_t> as_id(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (d >= 0 && d <= 9007199254740991.0 && d == static_cast<double>(static_cast<std::uint64_t>(d)))
      return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

std::uint64_t event_hub::listen(std::string event, std::uint64_t callback, std::shared_ptr<reply_sink> sink) {
  std::lock_guard lock(m_mutex);
  std::uint64_t id = m_next++;
  m_listeners.emplace(id, listener{std::move(event), callback, sink});
  return id;
}

void event_hub::unlisten(const std::string& event, std::uint64_t id) {
  std::lock_guard lock(m_mutex);
  auto it = m_listeners.find(id);
  if (it != m_listeners.end() && it->second.event == event) m_listeners.erase(it);
}

void event_hub::clear() {
  std::lock_guard lock(m_mutex);
  m_listeners.clear();
}

void event_hub::emit(const std::string& event, const json& payload) const {
  std::vector<std::pair<std::shared_ptr<reply_sink>, json>> out;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& [id, l] : m_listeners) {
      if (l.event != event) continue;
      if (auto sink = l.sink.lock())
        out.emplace_back(sink, json{{"callback", l.callback},
                                    {"payload", {{"event", event}, {"id", id}, {"payload", payload}}}});
    }
  }
  for (auto& [sink, message] : out) sink->send(message);
}

}  // namespace doravek::host::bridge
