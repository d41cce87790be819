#include "scan.hpp"

#include "doravek/text/utf.hpp"

namespace doravek::masking::detail {

std::vector<word> tokenize(u32v t) {
  std::vector<word> words;
  words.reserve(t.size() / 6 + 8);
  std::size_t i = 0;
  while (i < t.size()) {
    if (!is_alnum(t[i])) {
      ++i;
      continue;
    }
    word w;
    w.b = i;
    bool lower_seen = false, upper_all = true;
    while (i < t.size() && is_alnum(t[i])) {
      const char32_t c = t[i];
      if (is_digit(c)) {
        w.has_digit = true;
      } else {
        w.has_letter = true;
        ++w.letters;
        if (is_lower(c)) lower_seen = true, upper_all = false;
        else if (!is_upper(c)) upper_all = false;
      }
      ++i;
    }
    w.e = i;
    w.capital = is_upper(t[w.b]);
    w.title = w.capital && lower_seen;
    w.all_caps = w.has_letter && upper_all;
    w.dot = i < t.size() && t[i] == U'.';
    if (!words.empty()) {
      word& prev = words.back();
      // Classify the separator between prev and this word.
      std::size_t j = prev.e;
      bool dot = false, comma = false, line = false, other = false;
      for (; j < w.b; ++j) {
        const char32_t c = t[j];
        if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) line = true;
        else if (is_space(c)) continue;
        else if (c == U'.' && j == prev.e) dot = true;
        else if (c == U',' && !comma) comma = true;
        else other = true;
      }
      prev.next = line ? gap::line : other ? gap::other : comma ? gap::comma : dot ? gap::dot_space : gap::space;
      if (prev.next == gap::comma && dot) prev.next = gap::other;
    }
    words.push_back(w);
  }
  return words;
}

std::string folded(u32v t, const word& w) {
  std::string out;
  out.reserve(w.e - w.b);
  for (std::size_t i = w.b; i < w.e; ++i) text::append_utf8(out, canon(t[i]));
  return out;
}

std::size_t label_at_checked(u32v t, std::size_t p, std::string_view label) {
  if (p > 0 && is_letter(t[p - 1])) return 0;
  std::size_t i = p;
  for (std::size_t k = 0; k < label.size(); ++k) {
    const char l = label[k];
    if (l == ' ') {
      if (i >= t.size() || !is_space(t[i])) return 0;
      while (i < t.size() && is_space(t[i])) ++i;
      continue;
    }
    if (i >= t.size() || canon(t[i]) != static_cast<char32_t>(static_cast<unsigned char>(l))) return 0;
    ++i;
  }
  if (i < t.size() && is_letter(t[i]) && is_letter(t[i - 1])) return 0;
  return i;
}

std::vector<std::pair<std::size_t, std::size_t>> placeholder_spans(u32v t) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t p = 0; p < t.size(); ++p) {
    if (t[p] != U'[') continue;
    std::size_t i = p + 1;
    while (i < t.size() && (is_ascii_upper(t[i]) || t[i] == U'_')) ++i;
    if (i == p + 1 || t[i - 1] != U'_' || i >= t.size() || !is_digit(t[i])) continue;
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i < t.size() && t[i] == U']') spans.emplace_back(p, i + 1), p = i;
  }
  return spans;
}

}  // namespace doravek::masking::detail
