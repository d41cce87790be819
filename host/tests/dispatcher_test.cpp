// The bridge table without a web view: registration, origin refusal, unknown names, throwing and
// late handlers, host events, and the commands the application registers.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "doravek/host/application.hpp"
#include "doravek/host/bridge/dispatcher.hpp"

namespace doravek::host::bridge {
namespace {

class recording_sink : public reply_sink {
 public:
  void send(const json& message) override {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(message);
    m_changed.notify_all();
  }
  json wait_for(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_messages.size() >= count; });
    return count <= m_messages.size() ? m_messages[count - 1] : json();
  }
  std::size_t size() {
    std::lock_guard lock(m_mutex);
    return m_messages.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<json> m_messages;
};

const call_origin main_page{"main", "http://localhost:14200", true};

json request(std::uint64_t id, const std::string& command, json args = json::object()) {
  return {{"id", id}, {"command", command}, {"args", std::move(args)}};
}

TEST(dispatcher, registering_a_name_twice_is_an_error) {
  dispatcher table;
  EXPECT_TRUE(table.add_sync("appVersion", [](const json&, const call_origin&) -> result<json> { return json(1); }));
  auto again = table.add_sync("appVersion", [](const json&, const call_origin&) -> result<json> { return json(2); });
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "bridge.duplicate");
  auto sink = std::make_shared<recording_sink>();
  table.dispatch(request(7, "appVersion"), main_page, sink);
  EXPECT_EQ(sink->wait_for(1), (json{{"id", 7}, {"ok", true}, {"value", 1}}));
}

TEST(dispatcher, refuses_pages_outside_the_allowed_origins_and_windows) {
  dispatcher table;
  int calls = 0;
  (void)table.add_sync("appVersion", [&](const json&, const call_origin&) -> result<json> { return json(++calls); });
  const std::vector<call_origin> refused = {{"main", "http://localhost:1420", true},
                                            {"main", "http://127.0.0.1:14199", true},
                                            {"main", "https://localhost:14199", true},
                                            {"main", "http://localhost:141990", true},
                                            {"main", "", true},
                                            {"other", "http://localhost:14199", true}};
  auto sink = std::make_shared<recording_sink>();
  std::uint64_t id = 0;
  for (const auto& from : refused) {
    table.dispatch(request(++id, "appVersion"), from, sink);
    json reply = sink->wait_for(id);
    EXPECT_EQ(reply["ok"], false) << from.origin;
    EXPECT_TRUE(reply["error"].is_string());
  }
  EXPECT_EQ(calls, 0);
  for (const char* origin : {"http://localhost:14199", "http://localhost:14200", "http://localhost:14201"}) {
    table.dispatch(request(++id, "appVersion"), {"main", origin, true}, sink);
    EXPECT_EQ(sink->wait_for(id)["ok"], true) << origin;
  }
}

// A frame embedded in the page shares the page's window and origin but not its key: its call is
// refused without running the handler and without a reply, since a reply would settle the main
// frame's own call of the same id.
TEST(dispatcher, refuses_calls_from_embedded_frames_without_answering) {
  dispatcher table;
  int calls = 0;
  (void)table.add_sync("openExternal", [&](const json&, const call_origin&) -> result<json> { return json(++calls); });
  auto sink = std::make_shared<recording_sink>();
  for (const char* origin : {"http://localhost:14199", "https://challenges.cloudflare.com", ""})
    table.dispatch(request(1, "openExternal"), {"main", origin, false}, sink);
  table.dispatch(request(2, "openExternal"), main_page, sink);
  EXPECT_EQ(sink->wait_for(1), (json{{"id", 2}, {"ok", true}, {"value", 1}}));
  EXPECT_EQ(sink->size(), 1u);
  EXPECT_EQ(calls, 1);
}

TEST(dispatcher, every_failure_becomes_one_turkish_error_reply) {
  dispatcher table;
  (void)table.add("throws", [](std::shared_ptr<call>) { throw std::runtime_error("boom"); });
  (void)table.add("forgets", [](std::shared_ptr<call>) {});
  (void)table.add_sync("fails", [](const json&, const call_origin&) -> result<json> {
    return fail("x.y", "x", "Olmadı.");
  });
  (void)table.add("later", [](std::shared_ptr<call> c) {
    std::thread([c] { c->resolve(json{{"geldi", true}}); }).detach();
  });
  auto sink = std::make_shared<recording_sink>();
  table.dispatch(request(1, "throws"), main_page, sink);
  EXPECT_EQ(sink->wait_for(1), (json{{"id", 1}, {"ok", false}, {"error", unexpected_error_text}}));
  table.dispatch(request(2, "forgets"), main_page, sink);
  EXPECT_EQ(sink->wait_for(2)["ok"], false);
  table.dispatch(request(3, "fails"), main_page, sink);
  EXPECT_EQ(sink->wait_for(3)["error"], "Olmadı.");
  table.dispatch(request(4, "nope"), main_page, sink);
  EXPECT_EQ(sink->wait_for(4)["error"], "Bilinmeyen komut: nope");
  table.dispatch(request(5, "later"), main_page, sink);
  EXPECT_EQ(sink->wait_for(5), (json{{"id", 5}, {"ok", true}, {"value", {{"geldi", true}}}}));
  table.dispatch({{"id", 6}, {"command", 12}}, main_page, sink);
  EXPECT_EQ(sink->wait_for(6)["ok"], false);
  table.dispatch(json::array({1, 2}), main_page, sink);
  table.dispatch({{"command", "later"}}, main_page, sink);
  EXPECT_EQ(sink->size(), 6u);
}

struct app_fixture {
  std::vector<std::string> opened;
  bool shown = false;
  std::unique_ptr<application> app;
  dispatcher table;
  std::shared_ptr<recording_sink> sink = std::make_shared<recording_sink>();
  std::uint64_t next_id = 0;

  explicit app_fixture(std::vector<std::string> args = {"/usr/bin/doravek"}) {
    host_services services;
    // A recording opener: there is no desktop session to hand a URL to here.
    services.open_external = [this](const std::string& url) -> result<void> {
      opened.push_back(url);
      return {};
    };
    services.show_main = [this] { shown = true; };
    services.update.endpoint = "http://127.0.0.1:9/unused";
    services.update.current_version = "0.1.8";
    app = std::make_unique<application>(std::move(services), std::move(args));
    auto registered = app->register_commands(table);
    EXPECT_TRUE(registered);
  }
  json call(const std::string& command, json args = json::object()) {
    std::size_t before = sink->size();
    table.dispatch(request(++next_id, command, std::move(args)), main_page, sink);
    return sink->wait_for(before + 1);
  }
};

TEST(application, answers_version_deep_links_and_refuses_unready_commands) {
  app_fixture f;
  EXPECT_EQ(f.call("appVersion")["value"], "0.1.8");
  EXPECT_TRUE(f.call("currentDeepLinks")["value"].is_null());
  // The configurator's commands answer JSON or one Turkish error text, never hang.
  json clients = f.call("mcp_istemcileri");
  EXPECT_TRUE(clients["ok"] == false ? clients["error"].is_string() : clients["value"].is_array()) << clients.dump();
  json missing = f.call("mcp_kaldir", json::object());
  EXPECT_EQ(missing["ok"], false);
  EXPECT_TRUE(missing["error"].is_string());
  app_fixture started({"/usr/bin/doravek", "doravek://callback?code=abc"});
  EXPECT_EQ(started.call("currentDeepLinks")["value"], json::array({"doravek://callback?code=abc"}));
}

TEST(application, opens_only_urls_matching_the_allow_pattern) {
  app_fixture f;
  EXPECT_EQ(f.call("openExternal", {{"path", "mailto:avukat@example.com"}})["ok"], true);
  EXPECT_EQ(f.call("openExternal", {{"path", "https://doravek.ai/baglayici"}})["ok"], true);
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "mailto:", "https://"}) {
    json reply = f.call("openExternal", {{"path", refused}});
    EXPECT_EQ(reply["ok"], false) << refused;
  }
  EXPECT_EQ(f.call("openExternal", json::object())["ok"], false);
  EXPECT_EQ(f.opened, (std::vector<std::string>{"mailto:avukat@example.com", "https://doravek.ai/baglayici"}));
}

TEST(application, forwarded_deep_links_replace_the_list_and_reach_listeners) {
  app_fixture f;
  const std::uint64_t handler = 41;
  json listened = f.call("listenHostEvent", {{"event", "new-deep-link"}, {"target", {{"kind", "Any"}}}, {"handler", handler}});
  ASSERT_EQ(listened["ok"], true);
  const std::uint64_t listener = listened["value"].get<std::uint64_t>();

  std::size_t before = f.sink->size();
  f.app->handle_activation({"/usr/bin/doravek", "doravek://callback?code=1"}, "/home/avukat");
  json event = f.sink->wait_for(before + 1);
  EXPECT_EQ(event, (json{{"callback", handler},
                         {"payload", {{"event", "new-deep-link"}, {"id", listener}, {"payload", {"doravek://callback?code=1"}}}}}));
  EXPECT_TRUE(f.shown);
  EXPECT_EQ(f.call("currentDeepLinks")["value"], json::array({"doravek://callback?code=1"}));

  // Not a deep link: two arguments, another scheme, no argument. The window is still raised.
  before = f.sink->size();
  for (const auto& args : std::vector<std::vector<std::string>>{{"/usr/bin/doravek", "doravek://callback?code=2", "x"},
                                                                {"/usr/bin/doravek", "https://doravek.ai"},
                                                                {"/usr/bin/doravek"}}) {
    f.shown = false;
    f.app->handle_activation(args, "/");
    EXPECT_TRUE(f.shown);
  }
  EXPECT_EQ(f.sink->size(), before);
  EXPECT_EQ(f.call("currentDeepLinks")["value"], json::array({"doravek://callback?code=1"}));

  EXPECT_EQ(f.call("unlistenHostEvent", {{"event", "new-deep-link"}, {"eventId", listener}})["ok"], true);
  before = f.sink->size();
  f.app->handle_activation({"/usr/bin/doravek", "doravek://callback?code=3"}, "/");
  EXPECT_EQ(f.sink->size(), before);
}

}  // namespace
}  // namespace doravek::host::bridge
