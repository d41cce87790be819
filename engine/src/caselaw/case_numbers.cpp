#include "doravek/caselaw/case_numbers.hpp"

#include "text_util.hpp"

namespace doravek::caselaw {
namespace {

enum class kind { none, esas, karar };

struct number_token {
  std::string value;  // "2019/1234"
  kind k = kind::none;
  std::size_t start, end;  // the number with its label, in code points
};

bool blank(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }

std::size_t skip_blanks(const std::u32string& s, std::size_t pos, std::size_t max = 3) {
  for (std::size_t n = 0; pos < s.size() && n < max && blank(s[pos]); ++n) ++pos;
  return pos;
}

// "2019/1234" with up to two blanks around the slash: a four-digit year and 1–7 digits.
bool read_number(const std::u32string& s, std::size_t pos, number_token& out) {
  if (pos > 0 && (detail::word_char(s[pos - 1]) || s[pos - 1] == U'/' || s[pos - 1] == U'.')) return false;
  std::size_t p = pos;
  while (p < s.size() && p - pos < 5 && text::is_digit(s[p])) ++p;
  if (p - pos != 4) return false;
  std::size_t q = skip_blanks(s, p, 2);
  if (q >= s.size() || s[q] != U'/') return false;
  q = skip_blanks(s, q + 1, 2);
  const std::size_t digits = q;
  while (q < s.size() && q - digits < 8 && text::is_digit(s[q])) ++q;
  if (q == digits || q - digits > 7) return false;
  if (q < s.size() && (text::is_digit(s[q]) || s[q] == U'/')) return false;  // a date or a longer reference
  out.value = detail::utf8(s.substr(pos, 4)) + "/" + detail::utf8(s.substr(digits, q - digits));
  out.start = pos;
  out.end = q;
  return true;
}

bool word_here(const std::u32string& f, std::size_t pos, std::u32string_view word) {
  if (f.compare(pos, word.size(), word) != 0) return false;
  const std::size_t after = pos + word.size();
  return after >= f.size() || !text::is_letter(f[after]);
}

// "Esas No:", "Karar Sayısı:" name the number that follows, not the one before.
bool names_next_number(const std::u32string& f, std::size_t pos) {
  const std::size_t p = skip_blanks(f, pos);
  return (p < f.size() && f[p] == U':') || word_here(f, p, U"no") || word_here(f, p, U"numarasi") || word_here(f, p, U"sayisi");
}

// A label after the number: "E.", "E", "(E)", "Esas"; "K.", "(K)", "Karar".
kind label_after(const std::u32string& f, std::size_t pos, std::size_t& end) {
  std::size_t p = skip_blanks(f, pos);
  const bool paren = p < f.size() && f[p] == U'(';
  if (paren) ++p;
  kind k = kind::none;
  std::size_t length = 0;
  if (word_here(f, p, U"esas")) k = kind::esas, length = 4;
  else if (word_here(f, p, U"karar")) k = kind::karar, length = 5;
  else if (word_here(f, p, U"e")) k = kind::esas, length = 1;
  else if (word_here(f, p, U"k")) k = kind::karar, length = 1;
  if (k == kind::none) return k;
  p += length;
  if (p < f.size() && f[p] == U'.') ++p;
  if (paren) {
    if (p >= f.size() || f[p] != U')') return kind::none;
    ++p;
  } else if (names_next_number(f, p)) {
    return kind::none;
  }
  end = p;
  return k;
}

// A label before the number: "E.", "E:", "Esas No:", "Esas:", "K.", "Karar No:", "Karar Sayısı:".
kind label_before(const std::u32string& f, std::size_t number_start, std::size_t& start) {
  std::size_t p = number_start;
  while (p > 0 && number_start - p < 4 && (blank(f[p - 1]) || f[p - 1] == U':' || f[p - 1] == U'.')) --p;
  if (p == number_start) return kind::none;
  struct label {
    std::u32string_view word;
    kind k;
  };
  static constexpr label labels[] = {
      {U"esas no", kind::esas},  {U"esas numarasi", kind::esas}, {U"esas", kind::esas},     {U"e", kind::esas},
      {U"karar no", kind::karar}, {U"karar numarasi", kind::karar}, {U"karar sayisi", kind::karar}, {U"karar", kind::karar},
      {U"k", kind::karar},
  };
  for (const auto& l : labels) {
    if (p < l.word.size() || f.compare(p - l.word.size(), l.word.size(), l.word) != 0) continue;
    const std::size_t s = p - l.word.size();
    if (s > 0 && text::is_letter(f[s - 1])) continue;
    start = s;
    return l.k;
  }
  return kind::none;
}

}  // namespace

std::vector<case_number_ref> scan_case_numbers(std::string_view text, std::size_t max_bytes) {
  const std::u32string s = text::decode_utf8(text.substr(0, std::min(text.size(), max_bytes)));
  const std::u32string f = detail::fold32(s);
  std::vector<number_token> tokens;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!text::is_digit(s[i])) continue;
    number_token t;
    if (!read_number(s, i, t)) continue;
    std::size_t edge = t.end;
    t.k = label_after(f, t.end, edge);
    if (t.k != kind::none) t.end = edge;
    else t.k = label_before(f, t.start, t.start);
    i = t.end > i ? t.end - 1 : i;
    if (t.k != kind::none) tokens.push_back(std::move(t));
  }
  std::vector<std::size_t> units(s.size() + 1, 0);
  for (std::size_t i = 0; i < s.size(); ++i) units[i + 1] = units[i] + text::utf16_units(s[i]);
  std::vector<case_number_ref> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const number_token& t = tokens[i];
    case_number_ref ref{};
    ref.start = units[t.start];
    std::size_t end = t.end;
    if (t.k == kind::esas) {
      ref.esas = t.value;
      // The decision number belongs to the same mention when only a few joining characters part them.
      if (i + 1 < tokens.size() && tokens[i + 1].k == kind::karar && tokens[i + 1].start - t.end <= 24) {
        bool joined = true;
        for (std::size_t p = t.end; p < tokens[i + 1].start; ++p)
          if (s[p] == U'\n' || text::is_digit(s[p])) joined = false;
        if (joined) {
          ref.karar = tokens[i + 1].value;
          end = tokens[i + 1].end;
          ++i;
        }
      }
    } else {
      ref.karar = t.value;
    }
    ref.end = units[end];
    out.push_back(std::move(ref));
  }
  return out;
}

std::string case_number_label(std::string_view esas, std::string_view karar) {
  std::string out;
  if (!esas.empty()) out = "E. " + std::string(esas);
  if (!karar.empty()) out += (out.empty() ? "K. " : ", K. ") + std::string(karar);
  return out;
}

}  // namespace doravek::caselaw
