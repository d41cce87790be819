#include "doravek/calculators/money.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace doravek::calculators {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// What a JavaScript number literal in decimal form accepts: sign, digits with an optional point,
// an optional exponent; at least one digit. Empty text is 0, as the interface's Number() reads it.
std::optional<double> read_number(const std::string& text) {
  if (text.empty()) return 0.0;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string without_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) continue;
    // no-break space and narrow no-break space, which copied figures often carry
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      ++i;
      continue;
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0xAF) {
      i += 2;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

// The whole lira (as digits) and the kuruş of a rounded amount's magnitude. Printed rather than
// converted to an integer type, so that no figure, however absurd, overflows a conversion.
std::string whole_digits(double rounded, unsigned& cents) {
  const double magnitude = std::isfinite(rounded) ? std::fabs(rounded) : 0.0;
  double whole = std::floor(magnitude);
  cents = 0;
  if (magnitude < 1e15) {
    cents = static_cast<unsigned>(std::lround((magnitude - whole) * 100.0));
    if (cents >= 100) {
      whole += 1;
      cents = 0;
    }
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  return buffer;
}

std::string grouped(const std::string& digits) {
  std::string out;
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) {
    out += '.';
    out.append(digits, i, 3);
  }
  return out;
}

}  // namespace

double round_kurus(double value) {
  if (!std::isfinite(value) || value == 0) return value == 0 ? 0.0 : value;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));  // d.dddddddddddddde±x
  std::uint64_t mantissa = 0;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  // value = mantissa × 10^(exponent − 14), so kuruş = mantissa × 10^(exponent − 12).
  const int shift = 12 - exponent;
  std::uint64_t kurus = 0;
  if (shift <= 0) {
    if (shift < -3) return value;  // beyond a trillion lira there is nothing left to round
    kurus = mantissa;
    for (int i = 0; i < -shift; ++i) kurus *= 10;
  } else {
    if (shift > 18) return 0.0;
    std::uint64_t unit = 1;
    for (int i = 0; i < shift; ++i) unit *= 10;
    kurus = mantissa / unit;
    if ((mantissa % unit) * 2 >= unit) ++kurus;
  }
  if (kurus == 0) return 0.0;
  const double magnitude = static_cast<double>(kurus) / 100.0;
  return value < 0 ? -magnitude : magnitude;
}

double parse_amount(std::string_view text) {
  std::string s = without_spaces(text);
  std::string cleaned;
  const std::size_t comma = s.rfind(',');
  const bool decimal_comma = comma != std::string::npos && s.size() - comma >= 2 && s.size() - comma <= 3 &&
                             is_digit(s[comma + 1]) && (s.size() - comma == 2 || is_digit(s[comma + 2]));
  if (decimal_comma) {
    for (const char c : s) {
      if (c == '.') continue;
      cleaned += c == ',' ? '.' : c;
    }
  } else {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const bool thousands = (s[i] == '.' || s[i] == ',') && i + 3 < s.size() && is_digit(s[i + 1]) &&
                             is_digit(s[i + 2]) && is_digit(s[i + 3]) &&
                             (i + 4 == s.size() || !is_word(s[i + 4]));
      if (thousands) continue;
      cleaned += s[i];
    }
  }
  return read_number(cleaned).value_or(0.0);
}

std::optional<double> parse_decimal_comma(std::string_view text) {
  std::string cleaned;
  for (const char c : without_spaces(text)) {
    if (c == '.') continue;
    cleaned += c == ',' ? '.' : c;
  }
  if (cleaned.empty()) return std::nullopt;
  return read_number(cleaned);
}

std::string format_amount(double value) {
  const double rounded = round_kurus(value);
  unsigned cents = 0;
  const std::string whole = whole_digits(rounded, cents);
  char decimals[8];
  std::snprintf(decimals, sizeof decimals, ",%02u", cents);
  return std::string(rounded < 0 ? "-" : "") + grouped(whole) + decimals;
}

std::string format_lira_short(double value) {
  const double rounded = round_kurus(value);
  unsigned cents = 0;
  const std::string whole = whole_digits(rounded, cents);
  std::string out = std::string(rounded < 0 ? "-" : "") + "₺" + grouped(whole);
  if (cents % 10 != 0) {
    char decimals[8];
    std::snprintf(decimals, sizeof decimals, ",%02u", cents);
    out += decimals;
  } else if (cents != 0) {
    out += "," + std::to_string(cents / 10);
  }
  return out;
}

std::string whole_number_text(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::isfinite(value) ? std::round(value) : 0.0);
  return std::string(buffer) == "-0" ? "0" : buffer;
}

}  // namespace doravek::calculators
