#include "doravek/calculators/money.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace doravek::calculators {
namespace {

TEST(RoundKurus, HalfAwayFromZeroAtTheDecimalMeaning) {
  struct rounding_case {
    double value, rounded;
  } const cases[] = {
      {2.675, 2.68},   {1.005, 1.01},  {-1.005, -1.01},        {0.125, 0.13},         {0.124, 0.12},
      {0.005, 0.01},   {-0.005, -0.01}, {0.0049, 0},           {764.3835616438356, 764.38},
      {1972.6027397260273, 1972.6},     {1234567.895, 1234567.9}, {1e-9, 0},         {100000, 100000},
      {8.345, 8.35},   {8.344999, 8.34}, {10.05 * 10 / 100, 1.01}, {0.1 + 0.2, 0.3},
  };
  for (const auto& c : cases) EXPECT_EQ(round_kurus(c.value), c.rounded) << c.value;
  EXPECT_FALSE(std::signbit(round_kurus(-0.004))) << "a rounded zero is never shown as -0";
  EXPECT_TRUE(std::isnan(round_kurus(std::nan(""))));
}

TEST(ParseAmount, TypedTurkishAndEnglishForms) {
  struct amount_case {
    const char* text;
    double value;
  } const cases[] = {
      {"150.000,50", 150000.5}, {"150,000", 150000},     {"1.234.567", 1234567}, {"12,5", 12.5},
      {"12.5", 12.5},           {"1,234.56", 1234.56},   {" 1 000 ", 1000},      {"1\u00a0250,75", 1250.75},
      {"abc", 0},               {"", 0},                 {"1.2345", 1.2345},     {"12,3456", 0},
      {"-2.500,5", -2500.5},    {"150.000,5 TL", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_amount(c.text), c.value) << c.text;
}

TEST(ParseDecimalComma, DotsDroppedCommaIsTheDecimalSign) {
  EXPECT_EQ(parse_decimal_comma("150.000,50"), 150000.5);
  EXPECT_EQ(parse_decimal_comma("150,000"), 150.0);  // unlike an amount field
  EXPECT_EQ(parse_decimal_comma("100000"), 100000.0);
  EXPECT_EQ(parse_decimal_comma("on bin"), std::nullopt);
  EXPECT_EQ(parse_decimal_comma(""), std::nullopt);
}

TEST(FormatAmount, TurkishGroupingAndDecimals) {
  struct format_case {
    double value;
    const char* two_decimals;
    const char* lira;
  } const cases[] = {
      {150000.5, "150.000,50", "₺150.000,5"}, {0, "0,00", "₺0"},
      {-1234.5, "-1.234,50", "-₺1.234,5"},    {999.995, "1.000,00", "₺1.000"},
      {1.005, "1,01", "₺1,01"},               {600000, "600.000,00", "₺600.000"},
      {18600000, "18.600.000,00", "₺18.600.000"}, {0.07, "0,07", "₺0,07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_amount(c.value), c.two_decimals) << c.value;
    EXPECT_EQ(format_lira_short(c.value), c.lira) << c.value;
  }
  // figures no one types still print, without overflowing a conversion
  EXPECT_EQ(format_amount(1e20), "100.000.000.000.000.000.000,00");
  EXPECT_EQ(format_lira_short(-1e300).substr(0, 9), "-₺1.000");
  EXPECT_EQ(format_amount(std::nan("")), "0,00");
  EXPECT_EQ(whole_number_text(12.5), "13");
  EXPECT_EQ(whole_number_text(-0.4), "0");
  EXPECT_EQ(whole_number_text(1e300).size(), 301u);
}

}  // namespace
}  // namespace doravek::calculators
