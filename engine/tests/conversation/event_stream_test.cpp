#include "doravek/conversation/event_stream.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using doravek::conversation::event_stream_reader;
using nlohmann::json;

namespace {

// One body exercising every framing rule: Turkish letters (two-byte ğ, ş, ı, İ), an emoji (four
// bytes), an event split over two data lines, a comment-only block, a block without data lines,
// a block whose JSON is broken, a non-object JSON value and, last, a block that never ends.
const std::string body =
    "data: {\"type\":\"text\",\"delta\":\"Boşanma davası ığdır İzmir \xF0\x9F\x98\x80\"}\n\n"
    ": keep-alive\n\n"
    "event: ping\nid: 3\n\n"
    "data: {\"type\":\"stage\",\n"
    "data:\t\"key\":\"ara\",\"label\":\"Kararlar aranıyor\"}\n\n"
    "data: {\"type\":\"text\",\"delta\":\"kırık\n\n"
    "data: [1,2]\n\n"
    "data:{\"type\":\"text\",\"delta\":\"Şişli\"}\n\n"
    "data: {\"type\":\"done\"}\n\n"
    "data: {\"type\":\"text\",\"delta\":\"yarım kalan\"}\n";

const std::vector<json> expected = {
    {{"type", "text"}, {"delta", "Boşanma davası ığdır İzmir \xF0\x9F\x98\x80"}},
    {{"type", "stage"}, {"key", "ara"}, {"label", "Kararlar aranıyor"}},
    {{"type", "text"}, {"delta", "Şişli"}},
    {{"type", "done"}},
};

std::vector<json> read_in_chunks(const std::string& bytes, const std::vector<std::size_t>& sizes) {
  event_stream_reader reader;
  std::vector<json> events;
  std::size_t pos = 0, i = 0;
  while (pos < bytes.size()) {
    const std::size_t size = std::min(sizes[i++ % sizes.size()], bytes.size() - pos);
    for (auto& event : reader.push(std::string_view(bytes).substr(pos, size))) events.push_back(std::move(event));
    pos += size;
  }
  reader.finish();
  return events;
}

std::string with_crlf(const std::string& lf) {
  std::string out;
  for (const char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(EventStream, SameEventsWhateverTheChunking) {
  EXPECT_EQ(read_in_chunks(body, {body.size()}), expected);
  EXPECT_EQ(read_in_chunks(body, {1}), expected) << "byte by byte";
  EXPECT_EQ(read_in_chunks("\xEF\xBB\xBF" + body, {1}), expected) << "a byte-order mark first is not data";
  std::mt19937 random(20261215);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::size_t> sizes;
    for (int k = 0; k < 64; ++k) sizes.push_back(std::uniform_int_distribution<std::size_t>(1, 9)(random));
    ASSERT_EQ(read_in_chunks(body, sizes), expected) << "round " << round;
  }
}

TEST(EventStream, CrlfAndLoneCrFrameLikeLineFeeds) {
  const std::string crlf = with_crlf(body);
  EXPECT_EQ(read_in_chunks(crlf, {crlf.size()}), expected);
  EXPECT_EQ(read_in_chunks(crlf, {1}), expected) << "CR and LF of one line end in different chunks";
  const std::vector<json> done = {{{"type", "done"}}};
  EXPECT_EQ(read_in_chunks("data: {\"type\":\"done\"}\r\r", {1}), done);
}

TEST(EventStream, SplitLetterIsDecodedOnceComplete) {
  event_stream_reader reader;
  const std::string event = "data: {\"type\":\"text\",\"delta\":\"ğ\"}\n\n";
  const std::size_t split = event.find("ğ") + 1;  // between the two bytes of ğ
  EXPECT_TRUE(reader.push(event.substr(0, split)).empty());
  const auto events = reader.push(event.substr(split));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["delta"], "ğ");
}

TEST(EventStream, MalformedBytesBecomeReplacementCharacters) {
  event_stream_reader reader;
  // A lone continuation byte and a truncated three-byte sequence followed by an ASCII letter.
  const auto events = reader.push("data: {\"type\":\"text\",\"delta\":\"a\x80" "b\xE2\x82" "c\"}\n\n");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["delta"], "a\uFFFDb\uFFFDc");
}

TEST(EventStream, TrailingPartialBlockIsDroppedAtTheEnd) {
  event_stream_reader reader;
  EXPECT_TRUE(reader.push("data: {\"type\":\"done\"}\n").empty());
  reader.finish();
  // The reader starts afresh: the dropped line does not glue onto the next body.
  const auto events = reader.push("\ndata: {\"type\":\"text\",\"delta\":\"x\"}\n\n");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["type"], "text");
}

TEST(EventStream, OversizedAndDeeplyNestedBlocksAreSkipped) {
  event_stream_reader reader;
  std::string huge = "data: \"";
  huge.append(event_stream_reader::max_block_bytes + 10, 'a');
  EXPECT_TRUE(reader.push(huge).empty());
  EXPECT_TRUE(reader.push("\"}\n").empty());
  const std::string deep = "data: {\"type\":\"x\",\"v\":" + std::string(200, '[') + std::string(200, ']') + "}\n\n";
  auto events = reader.push("\n" + deep + "data: {\"type\":\"done\"}\n\n");
  ASSERT_EQ(events.size(), 1u) << "the oversized block ends at its blank line, the deep one is refused";
  EXPECT_EQ(events[0]["type"], "done");
}

}  // namespace
