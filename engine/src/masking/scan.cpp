#include "scan.hpp"

#include <array>
#include <cstring>

#include "doravek/text/utf.hpp"

namespace doravek::masking::detail {

namespace {
const std::array<unsigned char, 0x250> case_table = [] {
  std::array<unsigned char, 0x250> table{};
  for (char32_t c = 0; c < 0x250; ++c)
    table[c] = static_cast<unsigned char>((text::is_upper_tr(c) ? 1 : 0) | (text::is_lower_tr(c) ? 2 : 0));
  return table;
}();
}  // namespace
const unsigned char* const case_latin = case_table.data();

std::string utf8_of(u32v s) {
  std::string out;
  utf8_into(s, out);
  return out;
}

void utf8_into(u32v s, std::string& out) {
  // As text::append_utf8 writes each code point: surrogates and values past U+10FFFF become U+FFFD,
  // three bytes, as the count below gives them.
  std::size_t size = s.size();
  for (const char32_t c : s)
    if (c >= 0x80) size += 1 + (c >= 0x800) + (c - 0x10000 < 0x100000);
  out.resize(size);
  char* o = out.data();
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    // Runs of ASCII, four characters at a time.
    if (i + 4 <= n && (s[i] | s[i + 1] | s[i + 2] | s[i + 3]) < 0x80) {
      o[0] = static_cast<char>(s[i]);
      o[1] = static_cast<char>(s[i + 1]);
      o[2] = static_cast<char>(s[i + 2]);
      o[3] = static_cast<char>(s[i + 3]);
      o += 4;
      i += 4;
      continue;
    }
    char32_t c = s[i++];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  }
}

void code_points_of(std::string_view utf8, u32& out) {
  out.resize(utf8.size());
  char32_t* o = out.data();
  const std::size_t n = utf8.size();
  const char* in = utf8.data();
  for (std::size_t pos = 0; pos < n;) {
    // Runs of ASCII, eight bytes at a time.
    if (pos + 8 <= n) {
      std::uint64_t x;
      std::memcpy(&x, in + pos, 8);
      if (!(x & 0x8080808080808080ULL)) {
        for (int k = 0; k < 8; ++k) o[k] = static_cast<unsigned char>(in[pos + k]);
        o += 8;
        pos += 8;
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(in[pos]);
    if (b < 0x80) {
      *o++ = b;
      ++pos;
    } else {
      *o++ = text::next_code_point(utf8, pos);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

void tokenize(u32v t, const std::vector<std::uint8_t>& flags, std::vector<word>& words) {
  constexpr std::uint8_t alnum = flag::digit | flag::letter;
  words.clear();
  words.reserve(t.size() / 6 + 8);
  std::size_t i = next_flagged(flags, 0, alnum);
  while (i < t.size()) {
    const std::size_t b = i;
    bool has_digit = false, has_letter = false, lower_seen = false, upper_all = true;
    int letters = 0;
    std::uint64_t h = 1469598103934665603ULL;
    while (i < t.size() && (flags[i] & alnum)) {
      const char32_t c = t[i];
      if (flags[i] & flag::digit) {
        has_digit = true;
        h = (h ^ c) * 1099511628211ULL;
      } else {
        has_letter = true;
        ++letters;
        if (c < 0x80) {  // A-Z or a-z
          if (c >= U'a') lower_seen = true, upper_all = false;
          h = (h ^ (c | 0x20)) * 1099511628211ULL;
        } else {
          if (is_lower(c)) lower_seen = true, upper_all = false;
          else if (!is_upper(c)) upper_all = false;
          h = (h ^ canon(c)) * 1099511628211ULL;
        }
      }
      ++i;
    }
    // Written in place, field by field: a word built aside and copied in is read back in wide
    // loads right after its narrow stores, which stalls on every word of a document.
    word& w = words.emplace_back();
    w.b = b;
    w.e = i;
    w.has_digit = has_digit;
    w.has_letter = has_letter;
    w.letters = letters;
    w.hash = h;
    w.capital = is_upper(t[b]);
    w.title = w.capital && lower_seen;
    w.all_caps = has_letter && upper_all;
    w.dot = i < t.size() && t[i] == U'.';
    if (words.size() >= 2) {
      word& prev = words[words.size() - 2];
      // Classify the separator between prev and this word.
      std::size_t j = prev.e;
      bool dot = false, comma = false, line = false, other = false;
      for (; j < b; ++j) {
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
    i = next_flagged(flags, i, alnum);
  }
}

std::string folded(u32v t, const word& w) {
  std::string out;
  out.reserve(w.e - w.b);
  for (std::size_t i = w.b; i < w.e; ++i) {
    const char32_t c = canon(t[i]);
    if (c < 0x80) out += static_cast<char>(c);
    else text::append_utf8(out, c);
  }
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
