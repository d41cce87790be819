#include <gtest/gtest.h>

#include "doravek/mcp_kurulum.hpp"

namespace doravek::mcp {
namespace {

struct text_case {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(JsonComments, RemovedOutsideStringsOnly) {
  const text_case cases[] = {
      {"line comment keeps its line break", "{\"a\": 1 // not\n}", "{\"a\": 1 \n}"},
      {"CR LF: the CR belongs to the comment", "{// x\r\n}", "{\n}"},
      {"line comment at the end of the text", "{}// last", "{}"},
      {"block comment spanning lines", "{/* a\n b */\"a\":1}", "{\"a\":1}"},
      {"unterminated block comment runs to the end", "{\"a\":1}/* open", "{\"a\":1}"},
      {"slashes inside a string", "{\"u\": \"https://x//y/*z*/\"}", "{\"u\": \"https://x//y/*z*/\"}"},
      {"escaped quote does not end the string", R"({"a": "q\"//x"} // c)", R"({"a": "q\"//x"} )"},
      {"escaped backslash before the closing quote", R"({"a": "\\"}//c)", R"({"a": "\\"})"},
      {"lone slash is copied", "{\"a\": 1 / 2}", "{\"a\": 1 / 2}"},
      {"trailing commas are not removed", "{\"a\": [1,],}", "{\"a\": [1,],}"},
      {"unterminated string is copied to the end", "{\"a\": \"x // y", "{\"a\": \"x // y"},
      {"backslash as the last byte", "\"\\", "\"\\"},
      {"non-ASCII text untouched", "{\"ad\": \"Ağ/* değil */\"} /* yorum */", "{\"ad\": \"Ağ/* değil */\"} "},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_json_comments(c.input), c.expected) << c.name;
}

TEST(TomlBasicString, EscapesWhatTomlForbids) {
  const text_case cases[] = {
      {"plain", "https://a.b/mcp", "\"https://a.b/mcp\""},
      {"quote and backslash", R"(https://a"b\c)", R"("https://a\"b\\c")"},
      {"named controls", "a\b\t\n\f\rb", R"("a\b\t\n\f\rb")"},
      {"other controls and DEL", std::string("a\x01\x1f\x7f", 4), R"("a\u0001\u001F\u007F")"},
      {"non-ASCII kept", "https://ağ.tr/ş", "\"https://ağ.tr/ş\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toml_basic_string(c.input), c.expected) << c.name;
}

TEST(TomlRemoval, DropsOnlyOurTable) {
  const text_case cases[] = {
      {"table between others",
       "model = \"o3\"\n\n[mcp_servers.doravek]\nurl = \"https://x\"\n\n[mcp_servers.other]\nurl = \"y\"\n",
       "model = \"o3\"\n\n[mcp_servers.other]\nurl = \"y\"\n"},
      {"sub-table stays", "[mcp_servers.doravek]\nurl = \"https://x\"\n[mcp_servers.doravek.env]\nA = \"1\"\n",
       "[mcp_servers.doravek.env]\nA = \"1\"\n"},
      {"indented header, stop at indented bracket", "  [mcp_servers.doravek]  \nurl = 1\n  [x]\n", "  [x]\n"},
      {"commented-out header is kept", "# [mcp_servers.doravek]\nurl = 1\n", "# [mcp_servers.doravek]\nurl = 1\n"},
      {"comments inside the table go with it", "[mcp_servers.doravek]\n# ours\nurl = 1\n", ""},
      {"only our table leaves an empty file", "[mcp_servers.doravek]\nurl = 1\n", ""},
      {"two copies both go", "[mcp_servers.doravek]\nurl = 1\n[mcp_servers.doravek]\nurl = 2\n[a]\n", "[a]\n"},
      {"CR LF becomes LF", "a = 1\r\n[mcp_servers.doravek]\r\nurl = 1\r\n[b]\r\nc = 2\r\n", "a = 1\n[b]\nc = 2\n"},
      {"missing final line break is added", "a = 1", "a = 1\n"},
      {"blank lines outside are kept", "a = 1\n\n\n", "a = 1\n\n\n"},
      {"empty stays empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(toml_without_entry(c.input), c.expected) << c.name;
}

TEST(JsonFormat, SortedTwoSpacesUnescapedFinalLineBreak) {
  const auto document = nlohmann::json::parse(
      R"({"z": 1, "a": {"y": [1.5, -0.0, 12345678901234567890], "b": "Ağır ceza"}, "B": null, "e": {}, "f": []})");
  EXPECT_EQ(format_json_document(document),
            "{\n"
            "  \"B\": null,\n"
            "  \"a\": {\n"
            "    \"b\": \"Ağır ceza\",\n"
            "    \"y\": [\n"
            "      1.5,\n"
            "      -0.0,\n"
            "      12345678901234567890\n"
            "    ]\n"
            "  },\n"
            "  \"e\": {},\n"
            "  \"f\": [],\n"
            "  \"z\": 1\n"
            "}\n");
}

}  // namespace
}  // namespace doravek::mcp
