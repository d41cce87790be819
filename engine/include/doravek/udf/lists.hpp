#pragma once
// List markers and colours as UYAP's editor stores them.
#include <cstdint>
#include <string>
#include <string_view>

namespace doravek::udf {

// Standard subtractive Roman numeral in lower case; empty for 0 or less. Numbers above 3999 repeat
// "m" (there is no standard form), up to a bound that keeps a hostile counter from building huge
// strings: above 100000 the numeral is empty.
std::string to_roman(long long n);
// a, b, …, z, aa, ab, … (1 is a, 27 is aa); empty for 0 or less.
std::string to_alpha(long long n);

// The marker of item n for a NumberType value (absent is the empty view).
std::string number_marker(std::string_view number_type, long long n);
// The bullet for a BulletType value; anything unknown or absent is "•".
std::string_view bullet_marker(std::string_view bullet_type);

// The bullet table as (BulletType, marker) pairs, for the interface.
struct bullet_entry {
  std::string_view type;
  std::string_view marker;
};
inline constexpr bullet_entry bullet_table[] = {
    {"BULLET_TYPE_RECTANGLE", "■"}, {"BULLET_TYPE_RECTANGLE_D", "□"}, {"BULLET_TYPE_DIAMOND", "◆"},
    {"BULLET_TYPE_DIAMOND_2", "◇"},  {"BULLET_TYPE_ARROW", "➢"},       {"BULLET_TYPE_TRIANGLE", "►"},
};
inline constexpr std::string_view default_bullet = "•";

// The low 24 bits of an ARGB integer as "#rrggbb" (-16777216 → "#000000").
std::string argb_hex(long long argb);
// Same for a value read from an attribute (clamped into the 64-bit range first).
std::string argb_hex(double argb);

}  // namespace doravek::udf
