/*
 * Tests the list-marker helpers. to_roman and to_alpha turn a positive count into lower-case Roman
 * numerals or letters and give "" for zero or less. number_marker picks form and punctuation from
 * a NUMBER_TYPE name, with digits and a dot as the fallback. bullet_marker maps BULLET_TYPE names
 * to a symbol, with • as the fallback. argb_hex turns a signed ARGB value into #rrggbb.
 */
#include "doravek/udf/lists.hpp"

#include <gtest/gtest.h>

namespace doravek::udf {
namespace {

TEST(ListNumbers, RomanAndAlpha) {
  const std::pair<long long, const char*> roman[] = {{1, "i"},     {4, "iv"},      {9, "ix"},          {14, "xiv"},
                                                     {40, "xl"},   {90, "xc"},     {400, "cd"},        {1994, "mcmxciv"},
                                                     {3999, "mmmcmxcix"}, {0, ""}, {-3, ""}};
  for (const auto& [n, expected] : roman) EXPECT_EQ(to_roman(n), expected) << n;
  // Letters count like spreadsheet columns with no zero digit: 26 is z, 27 is aa, and 702 = 26 +
  // 26×26 is zz, so 703 starts aaa.
  const std::pair<long long, const char*> alpha[] = {{1, "a"},   {26, "z"},  {27, "aa"}, {52, "az"},
                                                     {53, "ba"}, {702, "zz"}, {703, "aaa"}, {0, ""}, {-1, ""}};
  for (const auto& [n, expected] : alpha) EXPECT_EQ(to_alpha(n), expected) << n;
}

TEST(ListNumbers, MarkerPerNumberType) {
  const struct {
    const char* type;
    long long n;
    const char* marker;
  } cases[] = {
      {"", 3, "3."},
      {"NUMBER_TYPE_NUMBER_DOT", 12, "12."},
      {"NUMBER_TYPE_NUMBER_PARANTHESE", 2, "2)"},
      {"NUMBER_TYPE_NUMBER_PARANTHESE_2", 2, "2)"},
      {"NUMBER_TYPE_NUMBER_TRE", 7, "7"},
      {"NUMBER_TYPE_ROMAN_BIG_DOT", 19, "XIX."},  // ASCII I, never the Turkish İ
      {"NUMBER_TYPE_ROMAN_SMALL_DOT", 4, "iv."},
      {"NUMBER_TYPE_CHAR_BIG_DOT", 9, "I."},
      {"NUMBER_TYPE_CHAR_BIG_2", 28, "AB."},
      {"NUMBER_TYPE_CHAR_SMALL_DOT", 3, "c."},
      {"NUMBER_TYPE_CHAR_SMALL_PARANTHESE", 27, "aa)"},
      {"SOMETHING_ELSE", 5, "5."},
  };
  for (const auto& c : cases) EXPECT_EQ(number_marker(c.type, c.n), c.marker) << c.type;
}

TEST(ListNumbers, BulletsAndColours) {
  EXPECT_EQ(bullet_marker("BULLET_TYPE_ARROW"), "➢");
  EXPECT_EQ(bullet_marker("BULLET_TYPE_RECTANGLE_D"), "□");
  EXPECT_EQ(bullet_marker("x"), "•");
  EXPECT_EQ(bullet_marker(""), "•");
  // The alpha byte is dropped: -16777216 is 0xFF000000, black, and -1 is all ones, white. A double
  // is also accepted, and out-of-range values are clamped to the long long range first.
  EXPECT_EQ(argb_hex(-16777216LL), "#000000");
  EXPECT_EQ(argb_hex(-13421773LL), "#333333");
  EXPECT_EQ(argb_hex(-1LL), "#ffffff");
  EXPECT_EQ(argb_hex(255LL), "#0000ff");
  EXPECT_EQ(argb_hex(16777215.0), "#ffffff");
  EXPECT_EQ(argb_hex(1e300), argb_hex(static_cast<long long>(9.2e18)));  // clamped, not undefined
}

}  // namespace
}  // namespace doravek::udf
