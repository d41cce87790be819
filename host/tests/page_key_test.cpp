// The main frame's key: only the exact key counts, and it never stays in the request a handler sees.
#include <gtest/gtest.h>

#include "doravek/host/bridge/page_key.hpp"

namespace doravek::host::bridge {
namespace {

using json = nlohmann::json;

TEST(page_key, only_the_exact_key_marks_the_main_frame_and_is_always_removed) {
  const std::string key = new_page_key();
  ASSERT_EQ(key.size(), 64u);
  EXPECT_NE(key, new_page_key());
  struct row {
    const char* what;
    json carried;  // null: no key member at all
    bool main_frame;
  };
  const row rows[] = {
      {"the key", key, true},
      {"no key", nullptr, false},
      {"an empty key", "", false},
      {"another key", new_page_key(), false},
      {"the key cut short", key.substr(0, 63), false},
      {"the key with more after it", key + "0", false},
      {"a number", 7, false},
      {"an object holding the key", {{"key", key}}, false},
  };
  for (const auto& r : rows) {
    json request = {{"id", 1}, {"command", "mcp_kur"}, {"args", json::object()}};
    if (!r.carried.is_null()) request["key"] = r.carried;
    EXPECT_EQ(take_page_key(request, key), r.main_frame) << r.what;
    EXPECT_FALSE(request.contains("key")) << r.what;
  }
  // A window without a key (none could be drawn) takes no call as its main frame's.
  json request = {{"id", 1}, {"key", ""}};
  EXPECT_FALSE(take_page_key(request, ""));
}

}  // namespace
}  // namespace doravek::host::bridge
