// Real host processes in their stdio mode (no window): a second start forwarding its deep link,
// the port choice with candidates taken, and restart with the same arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "doravek/host/config.hpp"
#include "doravek/host/startup.hpp"
#include "test_support.hpp"

namespace doravek::host {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

class host_process {
 public:
  host_process(const std::string& runtime_dir, const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv_s{DORAVEK_HOST_EXE};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s{"DORAVEK_BRIDGE_STDIO=1", "XDG_RUNTIME_DIR=" + runtime_dir, "PATH=/usr/bin:/bin",
                                   "HOME=" + runtime_dir};
    std::vector<char*> env;
    for (auto& e : env_s) env.push_back(e.data());
    env.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~host_process() {
    close_input();
    if (m_pid > 0 && !exit_status(5s)) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    ::close(m_out);
  }

  std::optional<json> next_line(std::chrono::milliseconds limit = 15s) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
        std::string line = m_buffer.substr(0, nl);
        m_buffer.erase(0, nl + 1);
        return json::parse(line, nullptr, false);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = ::read(m_out, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  json call(std::uint64_t id, const std::string& command, json args = json::object()) {
    send({{"id", id}, {"command", command}, {"args", args}, {"origin", "http://localhost:14199"}, {"window", "main"}});
    for (;;) {
      auto line = next_line();
      if (!line) return json();
      if (line->contains("id") && (*line)["id"] == id) return *line;
      m_skipped.push_back(*line);
    }
  }

  void send(const json& request) {
    std::string line = request.dump() + "\n";
    (void)!::write(m_in, line.data(), line.size());
  }
  void close_input() {
    if (m_in >= 0) ::close(std::exchange(m_in, -1));
  }
  std::optional<int> exit_status(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  std::vector<json> m_skipped;

 private:
  pid_t m_pid = -1;
  int m_in = -1, m_out = -1;
  std::string m_buffer;
};

struct held_port {
  int fd = -1;
  explicit held_port(std::uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;  // a port the previous test's host left in TIME_WAIT is still ours to hold
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
      ::close(fd);  // someone else holds it, which serves the test as well
      fd = -1;
    }
  }
  ~held_port() {
    if (fd >= 0) ::close(fd);
  }
};

TEST(second_start, forwards_its_deep_link_and_exits_zero) {
  testing::temp_dir runtime;
  host_process first(runtime.path, {});
  auto ready = first.next_line();
  ASSERT_TRUE(ready && (*ready)["ready"] == true);
  EXPECT_TRUE(first.call(1, "currentDeepLinks")["value"].is_null());
  json listened = first.call(2, "listenHostEvent", {{"event", "new-deep-link"}, {"target", {{"kind", "Any"}}}, {"handler", 77}});
  ASSERT_EQ(listened["ok"], true);

  // Not deep links: two arguments, another scheme. Each second copy still exits 0 at once.
  for (const auto& args : std::vector<std::vector<std::string>>{{"doravek://callback?code=x", "--fazla"},
                                                                {"https://doravek.ai/callback?code=x"},
                                                                {}}) {
    host_process second(runtime.path, args);
    EXPECT_EQ(second.exit_status(10s), 0);
    EXPECT_FALSE(second.next_line(200ms)) << "a second copy opens nothing";
  }
  host_process second(runtime.path, {"doravek://callback?code=abc123"});
  EXPECT_EQ(second.exit_status(10s), 0);

  auto event = first.next_line();
  ASSERT_TRUE(event);
  EXPECT_EQ(*event, (json{{"callback", 77},
                          {"payload", {{"event", "new-deep-link"}, {"id", listened["value"]}, {"payload", {"doravek://callback?code=abc123"}}}}}));
  EXPECT_EQ(first.call(3, "currentDeepLinks")["value"], json::array({"doravek://callback?code=abc123"}));
  EXPECT_TRUE(first.m_skipped.empty()) << first.m_skipped.front().dump();

  first.close_input();
  EXPECT_EQ(first.exit_status(10s), 0);
  // With the first copy gone, the next start is the first again.
  host_process again(runtime.path, {"doravek://callback?code=2"});
  auto ready_again = again.next_line();
  ASSERT_TRUE(ready_again && (*ready_again)["ready"] == true);
  EXPECT_EQ(again.call(1, "currentDeepLinks")["value"], json::array({"doravek://callback?code=2"}));
}

TEST(port_choice, serves_on_the_first_free_candidate_and_survives_none_free) {
  testing::temp_dir runtime;
  {
    held_port taken(14199);
    const std::uint16_t expected = choose_port(config::port_candidates);
    host_process host(runtime.path, {});
    auto ready = host.next_line();
    ASSERT_TRUE(ready);
    EXPECT_EQ((*ready)["port"], expected);
    EXPECT_EQ((*ready)["url"], "http://localhost:" + std::to_string(expected)) << "the window loads what is served";
    EXPECT_NE(expected, 14199);
    httplib::Client client("localhost", expected);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  }
  held_port a(14199), b(14200), c(14201);
  host_process host(runtime.path, {});
  auto ready = host.next_line();
  ASSERT_TRUE(ready);
  EXPECT_EQ((*ready)["port"], 14199);
  EXPECT_EQ(host.call(1, "appVersion")["value"], "0.1.8");  // still running, without a server
}

TEST(restart, starts_the_same_program_with_the_same_arguments_on_the_same_port) {
  testing::temp_dir runtime;
  host_process host(runtime.path, {"doravek://callback?code=r"});
  auto ready = host.next_line();
  ASSERT_TRUE(ready);
  {
    httplib::Client client("localhost", (*ready)["port"].get<int>());
    ASSERT_TRUE(client.Get("/"));  // leaves a connection in TIME_WAIT on the port
  }
  host.send({{"id", 1}, {"command", "yeniden_baslat"}, {"origin", "http://localhost:14199"}, {"window", "main"}});
  EXPECT_EQ(host.exit_status(10s), 0);
  // The new copy inherits the same stdin/stdout, so it answers here.
  auto next = host.next_line();
  ASSERT_TRUE(next) << "no new copy";
  ASSERT_EQ((*next)["ready"], true) << next->dump();
  EXPECT_NE((*next)["pid"], (*ready)["pid"]);
  EXPECT_EQ((*next)["port"], (*ready)["port"]);
  EXPECT_EQ(host.call(2, "currentDeepLinks")["value"], json::array({"doravek://callback?code=r"}));
  const pid_t restarted = (*next)["pid"].get<pid_t>();
  host.close_input();
  for (int i = 0; i < 250 && ::kill(restarted, 0) == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_NE(::kill(restarted, 0), 0) << "the restarted copy ends with its input";
}

}  // namespace
}  // namespace doravek::host
