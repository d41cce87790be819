/*
 * Converts between UTF-8, UTF-32 and UTF-16, and measures and slices UTF-8 text by UTF-16 unit
 * positions. next_code_point is the decoder every function here uses; it never fails and turns
 * each malformed sequence into replacement_character. That makes sanitize_utf8 a decode and
 * re-encode round trip. append_utf8 is the encoder, and it too writes the replacement for values
 * it cannot encode.
 */
#include "doravek/text/utf.hpp"

#include <algorithm>

namespace doravek::text {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t next_code_point(std::string_view utf8, std::size_t& pos) {
  // pos must be below utf8.size(), because the lead byte is read without a bounds check.
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  // Narrowing the second byte's range after E0, ED, F0 and F4 rejects overlong forms, surrogates
  // and values above 0x10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and F5 and above take one byte each.
    ++pos;
    return replacement_character;
  }
  std::size_t consumed = 1;
  for (; consumed < length; ++consumed) {
    if (pos + consumed >= utf8.size()) break;
    const auto byte = static_cast<unsigned char>(utf8[pos + consumed]);
    if (consumed == 1 ? (byte < low || byte > high) : !is_continuation(byte)) break;
    value = (value << 6) | (byte & 0x3F);
  }
  // On a bad byte, pos stops before it so that it is read again as a new lead. For example, E2 82
  // 41 yields U+FFFD and then 'A'.
  pos += consumed;
  return consumed == length ? value : replacement_character;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogate code points cannot be encoded in UTF-8, so they are replaced.
  if (c >= 0xD800 && c <= 0xDFFF) c = replacement_character;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    append_utf8(out, replacement_character);
  }
}

std::u32string decode_utf8(std::string_view utf8) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is an upper bound.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) out += next_code_point(utf8, pos);
  return out;
}

std::string encode_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, next_code_point(bytes, pos));
  return out;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_code_point(utf8, pos);
    if (c >= 0x10000) {
      // Example: U+1F600 minus 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    // units[++i] consumes the low half so that the loop skips it.
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(units[++i]) - 0xDC00);
    append_utf8(out, c);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) units += utf16_units(next_code_point(utf8, pos));
  return units;
}

std::size_t byte_offset_at_utf16(std::string_view utf8, std::size_t units) {
  std::size_t counted = 0, pos = 0;
  while (pos < utf8.size()) {
    std::size_t next = pos;
    const std::size_t width = utf16_units(next_code_point(utf8, next));
    // A position inside a two-unit code point gives the byte offset where that code point starts;
    // positions past the end give the byte size.
    if (counted + width > units) return pos;
    counted += width;
    pos = next;
  }
  return utf8.size();
}

std::string utf16_slice(std::string_view utf8, long long begin, long long end) {
  const auto length = static_cast<long long>(utf16_length(utf8));
  auto clamp = [length](long long bound) {
    // Negative bounds count from the end, so -1 on "abc" becomes 2; the result is then clamped to
    // the length.
    if (bound < 0) bound += length;
    return std::clamp(bound, 0LL, length);
  };
  const long long from = clamp(begin), to = clamp(end);
  std::string out;
  // Equal or reversed bounds give an empty string.
  if (from >= to) return out;
  long long unit = 0;
  for (std::size_t pos = 0; pos < utf8.size() && unit < to;) {
    const char32_t c = next_code_point(utf8, pos);
    const long long width = static_cast<long long>(utf16_units(c));
    const long long first = unit, last = unit + width;  // [first, last)
    unit = last;
    if (last <= from) continue;
    // A code point cut by either bound gives one U+FFFD. Slicing "a" followed by a code point of
    // two units over [0, 2) returns "a" and U+FFFD.
    const bool whole = first >= from && last <= to;
    append_utf8(out, whole ? c : replacement_character);
  }
  return out;
}

std::string utf16_slice(std::string_view utf8, long long begin) {
  return utf16_slice(utf8, begin, static_cast<long long>(utf16_length(utf8)));
}

}  // namespace doravek::text
