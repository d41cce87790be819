/*
 * Tests the connector helpers: minting and checking keys, base64 and URI-component encoding, the
 * install links for each assistant, grouping connection rows into labelled chips, and the key
 * usage line. Two local decoders read the generated links back, so the checks verify what a link
 * carries rather than repeating how it is built. The chip and usage tests run against the fixed
 * instant noon_utc, so connection windows and the UTC day come out the same on every run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doravek/connectors/chips.hpp"
#include "doravek/connectors/encoding.hpp"
#include "doravek/connectors/key.hpp"
#include "doravek/connectors/links.hpp"
#include "doravek/connectors/usage.hpp"

namespace doravek::connectors {
namespace {

// Independent decoders, so the links are checked by reading them back rather than by restating
// how they are built.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The condition i + 2 < size guarantees that both hex digits exist; a '%' nearer the end is
    // copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      // Base 16 turns the two digits into the byte value, e.g. "%2F" gives 47, which is '/'.
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      // Skips the two digits just consumed; the loop's ++i then moves past the last one.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string base64_decode(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    // Padding ends the data, and any bits still pending in buffer are discarded.
    if (c == '=') break;
    // Each character appends its 6-bit index. Old high bits shift out of the unsigned buffer
    // harmlessly, because only the lowest pending bits are ever read.
    buffer = buffer << 6 | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    // With 8 or more bits pending, the top 8 become a byte. For example "Zg" gives 12 bits: one
    // byte 'f' and 4 bits left over.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// 86,400,000 ms, used to age connection rows relative to noon_utc.
constexpr std::int64_t day_ms = 24LL * 60 * 60 * 1000;
// 2026-12-15T12:00:00Z
constexpr std::int64_t noon_utc = 1797336000000LL;

TEST(ConnectorKey, FormAndAddresses) {
  const std::string random("\x00\x01\xab\xff\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x0f", 20);
  // The expected key is the prefix followed by two lowercase hex digits per input byte, 40 in all.
  const auto key = make_key("dora_", random);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, "dora_0001abff102030405060708090a0b0c0d0e0f00f");
  EXPECT_TRUE(is_key(*key, "dora_"));
  // Keeps 12 characters, the prefix plus 7 hex digits, then an ellipsis.
  EXPECT_EQ(display_prefix(*key), "dora_0001abf…");
  // With or without a trailing slash, the base gets exactly one "/mcp" appended.
  EXPECT_EQ(connector_address("https://doravek.ai"), "https://doravek.ai/mcp");
  EXPECT_EQ(connector_address("https://doravek.ai/"), "https://doravek.ai/mcp");
  EXPECT_EQ(keyed_url("https://doravek.ai/mcp", *key), "https://doravek.ai/mcp?key=" + *key);

  const struct {
    const char* prefix;
    std::size_t bytes;
  } refused[] = {{"Dora_", 20}, {"dor_", 20}, {"dora-", 20}, {"dorav_", 20}, {"dora_", 19}, {"dora_", 21}, {"dora_", 0}};
  for (const auto& c : refused) EXPECT_FALSE(make_key(c.prefix, std::string(c.bytes, 'x'))) << c.prefix << " " << c.bytes;

  // Refused in turn: uppercase hex, one digit short, one digit long, a different prefix, a non-hex
  // digit and the empty string.
  for (const char* other : {"dora_0001ABFF102030405060708090a0b0c0d0e0f00f", "dora_0001abff102030405060708090a0b0c0d0e0f00",
                            "dora_0001abff102030405060708090a0b0c0d0e0f00f0", "abcd_0001abff102030405060708090a0b0c0d0e0f00f",
                            "dora_0001abff102030405060708090a0b0c0d0e0f00g", ""})
    EXPECT_FALSE(is_key(other, "dora_")) << other;
}

TEST(ConnectorEncoding, MatchesTheBrowser) {
  // Values as btoa and encodeURIComponent give them.
  const struct {
    // The short inputs cover every padding case: 1, 2 and 3 bytes give two '=', one '=' and none.
    std::string_view in, b64, uri;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "f"},
      {"fo", "Zm8=", "fo"},
      {"foo", "Zm9v", "foo"},
      {"a b&c=d/e?f#g+h", "YSBiJmM9ZC9lP2YjZyto", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh"},
      {"-_.!~*'()", "LV8uIX4qJygp", "-_.!~*'()"},
      {"şİ", "xZ/EsA==", "%C5%9F%C4%B0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64(c.in), c.b64) << c.in;
    EXPECT_EQ(url_component(c.in), c.uri) << c.in;
    // The round trip through the local decoder also covers the empty and the multibyte inputs.
    EXPECT_EQ(base64_decode(base64(c.in)), c.in);
  }
}

TEST(ConnectorLinks, EightAssistantsForAKeyedUrl) {
  const std::string plain = "https://doravek.ai/mcp";
  const std::string u = plain + "?key=dora_0001abff102030405060708090a0b0c0d0e0f00f";
  // The two page addresses are passed in and opened verbatim by the first two links.
  const auto links = assistant_links(u, plain, {"https://claude.example/connectors", "https://chatgpt.example/#connectors"});

  const struct {
    const char* id;
    const char* name;
    const char* way;
    bool desktop_file;
  } expected[] = {
      {"claude", "Claude", "baglayici", false},       {"chatgpt", "ChatGPT", "baglayici", false},
      {"cursor", "Cursor", "deeplink", true},         {"vscode", "VS Code", "deeplink", true},
      {"lmstudio", "LM Studio", "deeplink", true},    {"claude-code", "Claude Code", "komut", true},
      {"gemini-cli", "Gemini CLI", "komut", true},    {"codex", "Codex", "komut", true},
  };
  // The order is fixed: two connector-page entries, three deep links and three commands;
  // desktop_file is set only on the last six.
  ASSERT_EQ(links.size(), std::size(expected));
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].id, expected[i].id);
    EXPECT_EQ(links[i].name, expected[i].name);
    EXPECT_EQ(way_name(links[i].way), expected[i].way);
    EXPECT_EQ(links[i].desktop_file, expected[i].desktop_file) << links[i].id;
  }

  // Connector pages carry the plain address: those assistants sign in by themselves.
  EXPECT_EQ(links[0].open, "https://claude.example/connectors");
  EXPECT_EQ(links[0].copy, plain);
  EXPECT_EQ(links[1].open, "https://chatgpt.example/#connectors");
  EXPECT_EQ(links[1].copy, plain);

  const std::string cursor_head = "cursor://anysphere.cursor-deeplink/mcp/install?name=doravek&config=";
  const std::string lmstudio_head = "lmstudio://add_mcp?name=doravek&config=";
  // rfind at position 0 returns 0 only when the link starts with head, so this is a prefix check.
  ASSERT_EQ(links[2].open.rfind(cursor_head, 0), 0u);
  ASSERT_EQ(links[4].open.rfind(lmstudio_head, 0), 0u);
  const std::string url_json = "{\"url\":\"" + u + "\"}";
  // Both deep links embed the same {"url": u} JSON as base64 that is then percent-encoded.
  for (const auto& [link, head] : {std::pair{links[2], cursor_head}, std::pair{links[4], lmstudio_head}}) {
    const std::string encoded = link.open.substr(head.size());
    // Raw '+', '/' and '=' would be misread in a query string, so none may survive the percent
    // encoding.
    EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos) << "Base64 must be URL-encoded: " << encoded;
    EXPECT_EQ(base64_decode(percent_decode(encoded)), url_json);
    // Parsing confirms the decoded payload is well-formed JSON holding only the url field.
    EXPECT_EQ(nlohmann::json::parse(base64_decode(percent_decode(encoded))), (nlohmann::json{{"url", u}}));
  }
  // The fourth link percent-encodes plain JSON without base64 and adds name and type fields.
  EXPECT_EQ(links[3].open, "vscode:mcp/install?" + url_component("{\"name\":\"doravek\",\"type\":\"http\",\"url\":\"" + u + "\"}"));
  EXPECT_EQ(percent_decode(links[3].open.substr(std::string("vscode:mcp/install?").size())),
            "{\"name\":\"doravek\",\"type\":\"http\",\"url\":\"" + u + "\"}");

  EXPECT_EQ(links[5].copy, "claude mcp add --scope user --transport http doravek \"" + u + "\"");
  EXPECT_EQ(links[6].copy, "gemini mcp add --scope user --transport http doravek \"" + u + "\"");
  EXPECT_EQ(links[7].copy, "codex mcp add doravek --url \"" + u + "\"");
  // Deep links only open and commands only copy; the other field stays empty.
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(links[i].copy, "") << links[i].id;
  for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(links[i].open, "") << links[i].id;
}

TEST(ConnectorChips, LabelsInRuleOrder) {
  const struct {
    std::string name, label;
  } cases[] = {
      {"Claude-Code/1.2", "Claude Code"},
      {"claude code", "Claude Code"},
      {"claude-ai", "Claude"},
      {"openai-mcp", "ChatGPT"},
      {"ChatGPT", "ChatGPT"},
      {"Cursor", "Cursor"},
      {"gemini-cli-mcp-client", "Gemini"},
      {"Visual Studio Code", "GitHub Copilot"},
      {"VISUAL STUDIO CODE", "GitHub Copilot"},
      {"vscode", "GitHub Copilot"},
      {"codex-mcp-client", "Codex"},
      {"", "Asistan"},
      {"   ", "Asistan"},
      {"Büro asistanı deneme sürümü 20", "Büro asistanı deneme sür"},  // 30 characters, cut to 24
      {"LM Studio", "LM Studio"},
  };
  // A name matching several rules takes the first one: the first case would also satisfy the rule
  // behind case three but gets the longer label. Blank names fall back to "Asistan", and an
  // unknown name is kept but cut to 24 characters counted as letters, not bytes.
  for (const auto& c : cases) EXPECT_EQ(chip_label(c.name), c.label) << c.name;
}

TEST(ConnectorChips, OneChipPerLabelNewestFirstAndTheFourteenthDayStillConnected) {
  const auto now = noon_utc;
  // Fixes now, so each case varies only the rows.
  const auto chips_of = [&](std::vector<connection_row> rows) { return chips(rows, now); };

  const auto grouped = chips_of({
      {"claude-ai", now - 20 * day_ms},
      {"Cursor", now - 3 * day_ms},
      {"Claude/0.9", now - 1 * day_ms},
      {"claude-ai", now - 30 * day_ms},
  });
  // Rows group by label, not by raw name. Three rows make the first chip, whose last_seen is the
  // newest (one day ago) and whose names hold each raw name once. Chips are ordered newest first,
  // so the first chip comes before the one last seen three days ago.
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(grouped[0].label, "Claude");
  EXPECT_EQ(grouped[0].last_seen, now - 1 * day_ms);
  EXPECT_EQ(grouped[0].names, (std::vector<std::string>{"claude-ai", "Claude/0.9"}));
  EXPECT_TRUE(grouped[0].connected);
  EXPECT_EQ(grouped[1].label, "Cursor");

  const struct {
    std::int64_t age;
    bool connected;
  } windows[] = {{0, true}, {14 * day_ms, true}, {14 * day_ms + 1000, false}, {-day_ms, true}};
  for (const auto& w : windows) {
    const auto one = chips_of({{"Cursor", now - w.age}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].connected, w.connected) << w.age;
  }
  // No rows give no chips.
  EXPECT_TRUE(chips_of({}).empty());
}

TEST(ConnectorUsage, TodayIsTheUtcDay) {
  // 2026-12-15T22:30Z: already the 16th in Istanbul, still the 15th in UTC.
  const std::int64_t istanbul_past_midnight = noon_utc + 10 * 60 * 60 * 1000 + 30 * 60 * 1000;
  const struct {
    std::optional<std::string> last_used;
    std::string used_day;
    std::int64_t now;
    std::string line;
  } cases[] = {
      {std::nullopt, "", noon_utc, "01.12.2026 tarihinde üretildi · hiç kullanılmadı"},
      {"14.12.2026", "2026-12-14", noon_utc, "01.12.2026 tarihinde üretildi · son kullanım 14.12.2026"},
      {"15.12.2026", "2026-12-15", noon_utc, "01.12.2026 tarihinde üretildi · son kullanım 15.12.2026 · bugün 7 kullanım"},
      {"16.12.2026", "2026-12-15", istanbul_past_midnight,
       "01.12.2026 tarihinde üretildi · son kullanım 16.12.2026 · bugün 7 kullanım"},
      {"16.12.2026", "2026-12-16", istanbul_past_midnight, "01.12.2026 tarihinde üretildi · son kullanım 16.12.2026"},
  };
  // The "bugün" count is appended only when used_day equals utc_day(now), whatever last-use text
  // is displayed. Cases four and five differ only in used_day, and only the first of them gets the
  // count.
  for (const auto& c : cases)
    EXPECT_EQ(usage_line({"01.12.2026", c.last_used, c.used_day, 7}, c.now), c.line) << c.used_day;
  EXPECT_EQ(utc_day(istanbul_past_midnight), "2026-12-15");
  // A negative time falls on the earlier day rather than truncating toward the epoch day.
  EXPECT_EQ(utc_day(-1), "1969-12-31");
}

}  // namespace
}  // namespace doravek::connectors
