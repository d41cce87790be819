#pragma once
// Small building blocks of the hand-written scanners: word tokens with their shape, and
// case-insensitive label matching over code points.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "internal.hpp"

namespace doravek::masking::detail {

enum class gap : std::uint8_t { space, dot_space, comma, line, other, end };

struct word {
  std::size_t b = 0, e = 0;  // letters and digits, [b, e)
  bool has_digit = false, has_letter = false;
  bool title = false;     // capital first letter, some lower-case letter after it
  bool capital = false;   // capital first letter
  bool all_caps = false;  // letters all capitals (at least one)
  int letters = 0;
  bool dot = false;       // followed directly by "."
  gap next = gap::end;    // what separates it from the next word
  std::uint64_t hash = 0;  // FNV-1a over the word's letters folded, as the word-list filters take it
};


// The word's letters folded ("Yılmaz" → "yilmaz").
std::string folded(u32v t, const word& w);

// Whether the text at `p` reads `label` (ASCII lower case; a blank stands for white space), with no
// letter right before `p` or right after the label. Returns the end or 0.
std::size_t label_at_checked(u32v t, std::size_t p, std::string_view label);
// Most positions fail on the first or second letter, so those tests are made here, inline.
inline std::size_t label_at(u32v t, std::size_t p, std::string_view label) {
  if (p >= t.size() || label.empty() || canon(t[p]) != static_cast<char32_t>(static_cast<unsigned char>(label[0])))
    return 0;
  if (label.size() >= 2 && label[1] != ' ' &&
      (p + 1 >= t.size() || canon(t[p + 1]) != static_cast<char32_t>(static_cast<unsigned char>(label[1]))))
    return 0;
  return label_at_checked(t, p, label);
}

// One byte of flags per character of a text, kept by the masker in step with the text: a scanner
// jumps from one possible start of its pattern to the next over them, eight at a time.
namespace flag {
enum : std::uint8_t {
  digit = 1,
  letter = 2,
  letter_start = 4,  // a letter not preceded by a letter
  digit_start = 8,   // a digit not preceded by a digit
  ascii_upper = 16,
  mark = 32,  // "[", "+", "-", "@"
  bracket = 64,  // "["
};
}
static_assert(std::endian::native == std::endian::little, "flag bytes are read eight at a time");
// The first position at or after p whose flags meet `mask`, or flags.size().
inline std::size_t next_flagged(const std::vector<std::uint8_t>& flags, std::size_t p, std::uint8_t mask) {
  const std::size_t n = flags.size();
  const std::uint8_t* c = flags.data();
  const std::uint64_t wide = 0x0101010101010101ULL * mask;
  while (p + 8 <= n) {
    std::uint64_t x;
    std::memcpy(&x, c + p, 8);
    if (const std::uint64_t hit = x & wide) return p + static_cast<std::size_t>(std::countr_zero(hit) >> 3);
    p += 8;
  }
  while (p < n && !(c[p] & mask)) ++p;
  return p;
}

// Words of t: runs of letters and digits, read from the text's flags, into `words` (whose storage
// the masker keeps between calls).
void tokenize(u32v t, const std::vector<std::uint8_t>& flags, std::vector<word>& words);

// Positions of a placeholder `[A-Z_]+_\d+]` in t, as a sorted list of [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> placeholder_spans(u32v t);

}  // namespace doravek::masking::detail
