#pragma once
// The host's services as the page sees them: deep links, host events, external open, the updater,
// restart and the native commands, registered on the bridge's table.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doravek/host/bridge/dispatcher.hpp"
#include "doravek/host/updater.hpp"

namespace doravek::host {

struct host_services {
  std::function<result<void>(const std::string& url)> open_external;  // any thread
  std::function<result<void>()> restart;  // any thread; on success the process is ending
  std::function<void(int)> exit;     // any thread
  std::function<void()> show_main;   // UI thread
  updater::options update;
};

class application {
 public:
  application(host_services services, std::vector<std::string> args_with_program);

  result<void> register_commands(bridge::dispatcher& table);

  // A second start forwarded its command line. UI thread.
  void handle_activation(const std::vector<std::string>& args, const std::string& cwd);
  // The page was (re)loaded: its listeners are gone.
  void page_loaded();

  bridge::event_hub& events() { return m_events; }

 private:
  result<bridge::json> check_for_update(const bridge::json& args);
  void download(std::shared_ptr<bridge::call> c, bool install);

  host_services m_services;
  updater m_updater;
  bridge::event_hub m_events;

  std::mutex m_mutex;  // guards the deep links and the handle table
  std::optional<std::vector<std::string>> m_deep_links;
  using resource = std::variant<std::shared_ptr<const update_record>, std::shared_ptr<const std::string>>;
  std::map<std::uint64_t, resource> m_resources;
  std::uint64_t m_next_rid = 1;
};

}  // namespace doravek::host
