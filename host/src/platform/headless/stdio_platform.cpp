// The stdio mode: no window; the bridge is carried as JSON lines. Each stdin line is a request
// {"id", "command", "args", "origin", "window", "mainFrame"} as a page of that origin would send it
// ("mainFrame": false for a frame embedded in the page; true when absent); replies,
// channel messages and host events go to stdout one per line. End of input ends the program.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "doravek/host/config.hpp"
#include "doravek/host/platform.hpp"

namespace doravek::host {

namespace {

class stdout_sink : public bridge::reply_sink {
 public:
  void send(const bridge::json& message) override {
    std::string line = message.dump(-1, ' ', false, bridge::json::error_handler_t::replace);
    std::lock_guard lock(m_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex m_mutex;
};

class stdio_platform final : public platform {
 protected:
  result<void> create_main_window_impl(const window_options&) override { return {}; }
  void show_and_focus_main_impl() override {}

  // The harness stands in for the system browser: it is told the address instead of a browser
  // being started on the test machine.
  result<void> open_external_impl(const std::string& url) override {
    m_sink->send(bridge::json{{"external", url}});
    return {};
  }

  int run_impl() override {
    std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        dispatch([this, line] {
          auto request = bridge::json::parse(line, nullptr, false);
          if (request.is_discarded() || !request.is_object()) return;
          bridge::call_origin from{request.value("window", std::string(config::main_window_label)),
                                   request.value("origin", std::string()),
                                   !request.contains("mainFrame") || request["mainFrame"] == true};
          if (m_on_message) m_on_message(std::move(request), std::move(from), m_sink);
        });
      }
      quit(0);
    }).detach();
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
      if (m_quit) return m_status;
      auto task = std::move(m_tasks.front());
      m_tasks.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  void dispatch_impl(std::function<void()> task) override {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_wake.notify_one();
  }

  void quit_impl(int status) override {
    std::lock_guard lock(m_mutex);
    if (m_quit) return;
    m_quit = true;
    m_status = status;
    m_wake.notify_one();
  }

 private:
  std::shared_ptr<stdout_sink> m_sink = std::make_shared<stdout_sink>();
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  bool m_quit = false;
  int m_status = 0;
};

}  // namespace

std::unique_ptr<platform> make_stdio_platform() { return std::make_unique<stdio_platform>(); }

}  // namespace doravek::host
