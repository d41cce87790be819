/*
 * Tests the JSON boundary. parse returns a null value for any text it rejects: nesting deeper than
 * max_json_depth, a huge run of brackets, truncated objects, invalid UTF-8 and empty input. dump
 * writes broken UTF-8 out as replacement characters instead of throwing.
 */
#include "doravek/json_boundary.hpp"

#include <gtest/gtest.h>

#include <string>

namespace doravek::boundary {
namespace {

// Builds depth opening brackets followed by as many closing ones, so nested(2) is "[[]]" with
// exactly two levels.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonBoundary, TextFromOutsideArrivesAsJsonOrNull) {
  struct parse_case {
    std::string text;
    bool accepted;
  } const cases[] = {
      {R"({"a":[1,"x"]})", true},
      {nested(max_json_depth), true},
      {nested(max_json_depth + 1), false},
      {std::string(4'000'000, '['), false},                           // would exhaust the stack
      {"[\"" + std::string(200, '[') + "\"]", true},                 // brackets inside a string do not nest
      {R"({"a":)", false},
      {"\"\xff\"", false},                                           // not UTF-8
      {"", false},
  };
  for (const auto& c : cases) {
    const auto value = parse(c.text);
    // Acceptance is read as a non-null result. The message prints at most 40 bytes so the
    // four-million-byte case stays readable.
    EXPECT_EQ(!value.is_null(), c.accepted) << c.text.substr(0, 40);
  }
}

TEST(JsonBoundary, ResultsWithBrokenTextLeaveWithoutThrowing) {
  const nlohmann::json value = {{"metin", std::string("ağ\xff")}};
  // The stray byte after "ağ" must come out as U+FFFD, the three bytes EF BF BD, while the valid
  // "ğ" passes through untouched.
  EXPECT_EQ(dump(value), "{\"metin\":\"ağ\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace doravek::boundary
