#pragma once
// UTF-8 storage, UTF-16 counting. Texts cross to the interface as JavaScript strings, so every
// length, offset or budget the product states in characters is a count of UTF-16 code units.
#include <cstddef>
#include <string>
#include <string_view>

namespace doravek::text {

inline constexpr char32_t replacement_character = 0xFFFD;

// Reads one code point at `pos` and advances it; malformed bytes yield U+FFFD and consume one byte
// (or the maximal valid prefix), the way TextDecoder does.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);

void append_utf8(std::string& out, char32_t code_point);
std::u32string decode_utf8(std::string_view utf8);
std::string encode_utf8(std::u32string_view code_points);

// Valid UTF-8 with every malformed sequence replaced by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

inline std::size_t utf16_units(char32_t c) { return c >= 0x10000 ? 2 : 1; }
std::size_t utf16_length(std::string_view utf8);

// Byte position where the UTF-16 unit `units` starts; a count inside a surrogate pair resolves to
// the pair's start. Counts past the end give the text's size.
std::size_t byte_offset_at_utf16(std::string_view utf8, std::size_t units);

// The text as UTF-16 code units, for rules that count and cut the way the interface's strings do.
std::u16string utf8_to_utf16(std::string_view utf8);
// Back to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// String.prototype.slice on UTF-16 units (negative bounds count from the end, bounds are clamped).
// Half of a surrogate pair cannot live in UTF-8; it becomes U+FFFD, as it would after the
// interface re-encodes such a JavaScript string.
std::string utf16_slice(std::string_view utf8, long long begin, long long end);
std::string utf16_slice(std::string_view utf8, long long begin);

}  // namespace doravek::text
