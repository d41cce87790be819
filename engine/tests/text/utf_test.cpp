#include "doravek/text/utf.hpp"

#include <gtest/gtest.h>

namespace doravek::text {
namespace {

// "ğ" is two UTF-8 bytes and one UTF-16 unit; "𝄞" (U+1D11E) is four bytes and two units.
constexpr const char* sample = "aği𝄞z";

TEST(Utf16, LengthCountsCodeUnits) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("İstanbul"), 8u);
  EXPECT_EQ(utf16_length(sample), 6u);
  EXPECT_EQ(utf16_length("\xff"), 1u);  // a bad byte counts as one U+FFFD
}

TEST(Utf16, SliceBehavesLikeStringSlice) {
  struct slice_case {
    long long begin, end;
    const char* expected;
  } const cases[] = {
      {0, 2, "ağ"},        {1, 3, "ği"},     {3, 5, "𝄞"},      {0, 4, "aği\uFFFD"},
      {4, 6, "\uFFFDz"},   {-1, 6, "z"},     {-3, -1, "𝄞"},
      {2, 1, ""},          {0, 100, sample}, {-100, 1, "a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf16_slice(sample, c.begin, c.end), c.expected) << c.begin << ".." << c.end;
  EXPECT_EQ(utf16_slice(sample, 5), "z");
}

TEST(Utf16, ByteOffsets) {
  EXPECT_EQ(byte_offset_at_utf16(sample, 0), 0u);
  EXPECT_EQ(byte_offset_at_utf16(sample, 2), 3u);
  EXPECT_EQ(byte_offset_at_utf16(sample, 3), 4u);
  EXPECT_EQ(byte_offset_at_utf16(sample, 4), 4u);  // inside the pair: its start
  EXPECT_EQ(byte_offset_at_utf16(sample, 5), 8u);
  EXPECT_EQ(byte_offset_at_utf16(sample, 99), 9u);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"ok", "ok"},
      {"\xc3", "\uFFFD"},                  // truncated two-byte sequence
      {"\xe2\x82", "\uFFFD"},              // truncated three-byte sequence, one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},        // overlong
      {"a\x80" "b", "a\uFFFDb"},
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_utf8(c.input), c.expected);
}

TEST(Utf8, RoundTrip) {
  const std::u32string points = decode_utf8(sample);
  EXPECT_EQ(points.size(), 5u);
  EXPECT_EQ(encode_utf8(points), sample);
}

}  // namespace
}  // namespace doravek::text
