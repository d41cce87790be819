/*
 * Does case mapping, classification and normalization for Turkish text by code-point arithmetic
 * over ASCII, Latin-1, Latin Extended-A and the basic Greek and Cyrillic blocks. lower_tr and
 * upper_tr map one code point. The string functions decode UTF-8 with next_code_point, map each
 * code point and re-encode it with append_utf8. fold combines trimming, lowering and mark
 * stripping into one comparison key.
 */
#include "doravek/text/turkish.hpp"

#include "doravek/text/utf.hpp"

namespace doravek::text {
namespace {

// Latin Extended-A pairs an upper-case letter at an even code point with its lower case at the
// next odd one, except in the ranges that are shifted by one.
bool latin_extended_a_shifted(char32_t c) {
  return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
}

}  // namespace

char32_t lower_tr(char32_t c) {
  if (c == U'I') return U'ı';
  if (c == U'İ') return U'i';
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  // Latin-1 capitals sit 32 below their lower case; one code point in this range is excluded.
  if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x178) return 0xFF;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // Example: 0x15E lowers to 0x15F, while in a shifted range 0x139 lowers to 0x13A. Code points
    // that are already lower case come back unchanged.
    if (latin_extended_a_shifted(c)) return (c % 2 == 1) ? c + 1 : c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // These Cyrillic capitals sit 80 below their lower case, not 32 as in the main block.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

char32_t upper_tr(char32_t c) {
  // This mirrors lower_tr, so i rises to İ and ı rises to I.
  if (c == U'i') return U'İ';
  if (c == U'ı') return U'I';
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c < 0xE0) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (latin_extended_a_shifted(c)) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// A code point counts as upper case exactly when lowering changes it, so characters with no
// mapping here are neither upper nor lower.
bool is_upper_tr(char32_t c) { return lower_tr(c) != c; }
// These three have no upper-case mapping here, so they are added by hand.
bool is_lower_tr(char32_t c) { return upper_tr(c) != c || c == 0xDF || c == 0x138 || c == 0x149; }
bool is_letter(char32_t c) { return is_upper_tr(c) || is_lower_tr(c) || c == 0xAA || c == 0xBA; }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string to_lower_tr(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) append_utf8(out, lower_tr(next_code_point(utf8, pos)));
  return out;
}

std::string to_upper_tr(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_code_point(utf8, pos);
    if (c == 0xDF) {
      // One code point becomes two letters here, so the output can hold more code points than the
      // input.
      out += "SS";  // what the interface's toLocaleUpperCase("tr") gives for ß
      continue;
    }
    append_utf8(out, upper_tr(c));
  }
  return out;
}

std::string capitalize_tr(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool first = true;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_code_point(utf8, pos);
    // Example: "iSTANBUL" becomes "İstanbul".
    append_utf8(out, first ? upper_tr(c) : lower_tr(c));
    first = false;
  }
  return out;
}

char32_t strip_turkish_mark(char32_t c) {
  switch (c) {
    case U'ü': case U'û': return U'u';
    case U'ö': return U'o';
    case U'ş': return U's';
    case U'ç': return U'c';
    case U'ğ': return U'g';
    case U'â': return U'a';
    // Dotless ı also folds to i, so "ılık" and "ilik" give the same key; only lower-case letters
    // are handled, which is why fold lowers first.
    case U'î': case U'ı': return U'i';
    default: return c;
  }
}

std::string_view trim(std::string_view utf8) {
  std::size_t begin = 0, end = utf8.size();
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t next = pos;
    // next advances on a copy, so the first non-space code point is not consumed; for input that
    // is all white space, begin reaches the end and the result is empty.
    if (!is_space(next_code_point(utf8, next))) break;
    begin = pos = next;
  }
  // Scan forward once more to find where the trailing white space starts.
  std::size_t last_content_end = begin;
  for (std::size_t pos = begin; pos < utf8.size();) {
    const char32_t c = next_code_point(utf8, pos);
    // Set to the byte just after each non-space code point, so it ends up after the last one.
    if (!is_space(c)) last_content_end = pos;
  }
  end = last_content_end;
  return utf8.substr(begin, end - begin);
}

std::string fold(std::string_view utf8) {
  const std::string_view trimmed = trim(utf8);
  std::string out;
  out.reserve(trimmed.size());
  bool in_space = false;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const char32_t c = next_code_point(trimmed, pos);
    if (is_space(c)) {
      in_space = true;
      continue;
    }
    // A run of white space becomes one space only between words, since trim already removed the
    // outer ones. Example: "  Şükrü   Ünal " folds to "sukru unal".
    if (in_space) out += ' ';
    in_space = false;
    append_utf8(out, strip_turkish_mark(lower_tr(c)));
  }
  return out;
}

}  // namespace doravek::text
