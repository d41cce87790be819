// Production and development builds: what the main window loads and which origins get the bridge.
// Both modes are checked here on the rules; the process tests check the built (production) host.
#include <gtest/gtest.h>

#include "doravek/host/assets.hpp"
#include "doravek/host/config.hpp"

namespace doravek::host {
namespace {

TEST(content_url, production_loads_the_loopback_server_and_development_the_vite_server) {
  EXPECT_FALSE(config::development_build) << "tests run against the production build";
  EXPECT_EQ(config::content_url(14200, false), "http://localhost:14200");
  EXPECT_EQ(config::content_url(14199, true), "http://localhost:1420/");
}

TEST(bridge_origins, the_development_server_is_allowed_only_in_development_builds) {
  struct origin_case {
    const char* origin;
    bool production, development;
  } const cases[] = {
      {"http://localhost:14199", true, true},   {"http://localhost:14201", true, true},
      {"http://localhost:1420", false, true},   {"http://localhost:1421", false, false},
      {"https://localhost:1420", false, false}, {"http://127.0.0.1:1420", false, false},
      {"http://localhost:142", false, false},   {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config::is_allowed_origin(c.origin, false), c.production) << c.origin;
    EXPECT_EQ(config::is_allowed_origin(c.origin, true), c.development) << c.origin;
  }
}

TEST(bridge_script_for, widens_only_the_scripts_own_origin_list) {
  const std::string_view script = injected_bridge_script();
  // The production list reproduces the embedded script byte for byte, so its hash still holds.
  EXPECT_EQ(config::bridge_script_for(script, config::bridge_origins(false)), script);

  const std::string development = config::bridge_script_for(script, config::bridge_origins(true));
  const std::string list =
      "var origins = [\"http://localhost:14199\", \"http://localhost:14200\", \"http://localhost:14201\", "
      "\"http://localhost:1420\"];";
  EXPECT_NE(development.find(list), std::string::npos) << development.substr(0, 400);
  EXPECT_EQ(development.size(), script.size() + std::string_view(", \"http://localhost:1420\"").size());

  EXPECT_EQ(config::bridge_script_for("(function () { post(); })();", config::bridge_origins(true)), "");
}

}  // namespace
}  // namespace doravek::host
