// Start-up rules: the port probe with candidates taken, the deep-link rule, the forwarded command
// line and the external-open allow pattern.
#include <gtest/gtest.h>

#include <array>

#include "doravek/host/startup.hpp"
#include "test_socket.hpp"

namespace doravek::host {
namespace {

using testing::tcp_socket;

// Three ports that were free a moment ago, as stand-ins for the fixed candidates (which other
// programs on this machine may hold).
std::array<std::uint16_t, 3> free_ports() {
  auto a = tcp_socket::listening(), b = tcp_socket::listening(), c = tcp_socket::listening();
  return {a.port(), b.port(), c.port()};
}

TEST(choose_port, takes_the_first_candidate_that_can_listen) {
  auto ports = free_ports();
  EXPECT_EQ(choose_port(ports), ports[0]);
  {
    auto taken = tcp_socket::listening(ports[0]);
    ASSERT_TRUE(taken.valid());
    EXPECT_EQ(choose_port(ports), ports[1]);
    auto taken_too = tcp_socket::listening(ports[1]);
    EXPECT_EQ(choose_port(ports), ports[2]);
    auto all = tcp_socket::listening(ports[2]);
    EXPECT_EQ(choose_port(ports), ports[0]);  // none free: the first anyway
  }
  EXPECT_EQ(choose_port(ports), ports[0]);
}

TEST(deep_link_rule, only_a_single_doravek_url_counts) {
  struct link_case {
    std::vector<std::string> args;
    bool is_link;
  };
  const std::vector<link_case> cases = {
      {{"doravek", "doravek://callback?code=abc"}, true},
      {{"doravek", "DORAVEK://callback"}, true},
      {{"doravek", "doravek:callback"}, true},
      {{"doravek"}, false},
      {{"doravek", "doravek://callback?code=abc", "--x"}, false},
      {{"doravek", "https://doravek.ai/callback"}, false},
      {{"doravek", "doraveks://callback"}, false},
      {{"doravek", "doravek"}, false},
      {{"doravek", "doravek:// spaced"}, false},
      {{"doravek", "1doravek://x"}, false},
      {{"doravek", ""}, false},
  };
  for (const auto& c : cases) {
    auto found = deep_link_from_args(c.args, "doravek");
    EXPECT_EQ(found.has_value(), c.is_link) << (c.args.size() > 1 ? c.args[1] : "(none)");
    if (found) {
      EXPECT_EQ(*found, c.args[1]);
    }
  }
}

TEST(forwarded_start, round_trips_cwd_and_arguments) {
  const std::vector<std::string> args = {"/opt/doravek/doravek", "doravek://callback?code=1"};
  const std::string payload = format_forwarded("/home/avukat/Belgeler", args);
  EXPECT_EQ(payload, "/home/avukat/Belgeler|/opt/doravek/doravek|doravek://callback?code=1");
  forwarded_start parsed = parse_forwarded(payload);
  EXPECT_EQ(parsed.cwd, "/home/avukat/Belgeler");
  EXPECT_EQ(parsed.args, args);
  EXPECT_EQ(parse_forwarded("/tmp").args.size(), 0u);
  EXPECT_EQ(parse_forwarded("/tmp|a||b").args, (std::vector<std::string>{"a", "", "b"}));
}

TEST(external_open, allow_pattern) {
  struct open_case {
    const char* url;
    bool allowed;
  };
  const open_case cases[] = {
      {"mailto:avukat@example.com", true},
      {"tel:+905551112233", false},  // '+' is not a word character
      {"tel:05551112233", true},
      {"https://doravek.ai", true},
      {"http://x.y", true},
      {"webcal://doravek.ai/takvim.ics", true},
      {"https://çağrı.example", true},
      {"https://ab", true},
      {"https://a", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"mailto:", false},
      {"mailto:a", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://doravek.ai", false},
      {"ftp://doravek.ai", false},
      {"https://a\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(external_open_allowed(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace doravek::host
