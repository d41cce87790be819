#pragma once
// Money as the calculators produce and read it: Turkish lira, rounded to kuruş half away from zero
// at the point each figure is produced, read from what lawyers type ("150.000,50") and written back
// in Turkish form.
#include <optional>
#include <string>
#include <string_view>

namespace doravek::calculators {

// To kuruş, half away from zero, taking the value at its 15 significant digits first: 1.005 and
// 2.675 are stored in binary a hair below their decimal meaning and would otherwise round down.
double round_kurus(double value);

// An amount field: spaces removed; "…,d" or "…,dd" at the end makes dots thousands separators and
// the comma the decimal sign; otherwise a dot or comma followed by exactly three digits at a word
// end is a thousands separator. Anything that is still not a number reads as 0.
double parse_amount(std::string_view text);

// A principal field: dots dropped, the comma is the decimal sign. Nothing when it is not a number.
std::optional<double> parse_decimal_comma(std::string_view text);

// "1.234.567,80": Turkish grouping, exactly two decimals, after rounding to kuruş.
std::string format_amount(double value);
// "₺600.000", "₺1.234,5": the lira sign, Turkish grouping, at most two decimals.
std::string format_lira_short(double value);

// A number without decimals, rounded half away from zero: "%16" for 16 or 15.5.
std::string whole_number_text(double value);

}  // namespace doravek::calculators
