/*
 * Turns list numbers into marker text for each numbering type and bullet type, and ARGB colour
 * numbers into CSS hex colours. The numbering helpers build lower-case text, which number_marker
 * upper-cases where the type asks for it.
 */
#include "doravek/udf/lists.hpp"

#include <cmath>
#include <cstdio>

namespace doravek::udf {
namespace {

// Roman numerals and list letters are ASCII; Turkish upper-casing would turn "i" into "İ".
std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::string to_roman(long long n) {
  // Outside 1 to 100000 the result is empty; above 1000 the m repeats, so 5000 gives five m's.
  if (n <= 0 || n > 100000) return {};
  static constexpr struct {
    long long value;
    const char* digits;
  } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
               {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& step : table)
    while (n >= step.value) out += step.digits, n -= step.value;
  return out;
}

// Bijective base 26: 1 is a, 26 is z, and 27 is aa (27 becomes 26, giving a, then 1 gives a). Zero
// or less gives an empty string.
std::string to_alpha(long long n) {
  std::string out;
  while (n > 0) {
    --n;
    out.insert(out.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  }
  return out;
}

std::string number_marker(std::string_view type, long long n) {
  const std::string number = std::to_string(n);
  if (type == "NUMBER_TYPE_NUMBER_PARANTHESE" || type == "NUMBER_TYPE_NUMBER_PARANTHESE_2") return number + ")";
  if (type == "NUMBER_TYPE_NUMBER_TRE") return number;
  if (type == "NUMBER_TYPE_ROMAN_BIG_DOT") return ascii_upper(to_roman(n)) + ".";
  if (type == "NUMBER_TYPE_ROMAN_SMALL_DOT") return to_roman(n) + ".";
  if (type == "NUMBER_TYPE_CHAR_BIG_DOT" || type == "NUMBER_TYPE_CHAR_BIG_2") return ascii_upper(to_alpha(n)) + ".";
  if (type == "NUMBER_TYPE_CHAR_SMALL_DOT") return to_alpha(n) + ".";
  if (type == "NUMBER_TYPE_CHAR_SMALL_PARANTHESE") return to_alpha(n) + ")";
  // Any other type gives "n.", for example "3.".
  return number + ".";
}

std::string_view bullet_marker(std::string_view type) {
  for (const auto& entry : bullet_table)
    if (entry.type == type) return entry.marker;
  return default_bullet;
}

std::string argb_hex(long long argb) {
  char out[8];
  // Only the low 24 bits are kept, so alpha is dropped and -16777216 prints as #000000. The #
  // sign, six hex digits and the terminator fill the buffer exactly.
  std::snprintf(out, sizeof out, "#%06llx", static_cast<unsigned long long>(argb) & 0xFFFFFFULL);
  return out;
}

std::string argb_hex(double argb) {
  if (!std::isfinite(argb)) return argb_hex(0LL);
  // Clamped just inside the long long range so that the cast below is defined; non-finite values
  // print as #000000.
  if (argb >= 9.2e18) return argb_hex(static_cast<long long>(9.2e18));
  if (argb <= -9.2e18) return argb_hex(static_cast<long long>(-9.2e18));
  return argb_hex(static_cast<long long>(argb));
}

}  // namespace doravek::udf
