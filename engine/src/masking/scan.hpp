#pragma once
// Small building blocks of the hand-written scanners: word tokens with their shape, and
// case-insensitive label matching over code points.
#include <cstdint>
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
};

std::vector<word> tokenize(u32v t);

// The word's letters folded ("Yılmaz" → "yilmaz").
std::string folded(u32v t, const word& w);

// Whether the text at `p` reads `label` (ASCII lower case; a blank stands for white space), with no
// letter right before `p` or right after the label. Returns the end or 0.
std::size_t label_at_checked(u32v t, std::size_t p, std::string_view label);
// Most positions fail on the first letter, so that test is made here, inline.
inline std::size_t label_at(u32v t, std::size_t p, std::string_view label) {
  if (p >= t.size() || label.empty() || canon(t[p]) != static_cast<char32_t>(static_cast<unsigned char>(label[0])))
    return 0;
  return label_at_checked(t, p, label);
}

// Positions of a placeholder `[A-Z_]+_\d+]` in t, as a sorted list of [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> placeholder_spans(u32v t);

}  // namespace doravek::masking::detail
