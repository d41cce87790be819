#include "doravek/legislation/mentions.hpp"

#include <charconv>
#include <optional>
#include <span>
#include <unordered_map>

#include "doravek/legislation/law_codes.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::legislation {
namespace {

constexpr std::size_t max_gap_before_kanun = 80;  // characters between "sayılı" and "Kanun…"

bool is_word_char(char32_t c) { return text::is_letter(c) || text::is_digit(c); }
bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'’' || c == U'‘'; }

// Suffixes that may follow a code ("TMK'nın", "TBK'da") and an article number ("49'uncu").
constexpr std::u32string_view case_endings[] = {U"nın", U"nin", U"nun", U"nün", U"ın", U"in", U"un", U"ün",
                                                U"nda", U"nde", U"da", U"de", U"ta", U"te"};
constexpr std::u32string_view ordinal_endings[] = {U"inci", U"ıncı", U"uncu", U"üncü",
                                                   U"nci", U"ncı", U"ncu", U"ncü"};

struct match {
  std::string law_code;
  std::string law_number;
  std::string article;
  std::size_t end = 0;
};

class scanner {
 public:
  explicit scanner(std::u32string s) : m_s(std::move(s)) {
    m_u16.reserve(m_s.size() + 1);
    std::size_t units = 0;
    for (const char32_t c : m_s) {
      m_u16.push_back(units);
      units += text::utf16_units(c);
    }
    m_u16.push_back(units);
  }

  std::vector<article_mention> run() {
    std::vector<article_mention> found;
    std::unordered_map<std::string, std::size_t> index;
    const double reasoning_from = reasoning_starts_at * static_cast<double>(m_u16.back());
    for (std::size_t i = 0; i < m_s.size();) {
      if (is_word_char(m_s[i]) && (i == 0 || !is_word_char(m_s[i - 1]))) {
        std::optional<match> m = by_number(i);
        if (!m) m = by_code(i);
        if (m) {
          const std::string key = m->law_number + "|" + m->article;
          auto [it, fresh] = index.try_emplace(key, found.size());
          if (fresh) found.push_back({m->law_code, m->law_number, m->article, 0, false});
          article_mention& entry = found[it->second];
          ++entry.mentions;
          if (static_cast<double>(m_u16[i]) >= reasoning_from) entry.in_reasoning = true;
          i = m->end;
          continue;
        }
      }
      ++i;
    }
    return found;
  }

 private:
  char32_t at(std::size_t i) const { return i < m_s.size() ? m_s[i] : 0; }

  std::size_t spaces(std::size_t i) const {
    while (i < m_s.size() && text::is_space(m_s[i])) ++i;
    return i;
  }

  std::size_t digit_run(std::size_t i) const {
    std::size_t end = i;
    while (end < m_s.size() && text::is_digit(m_s[end])) ++end;
    return end;
  }

  std::size_t letter_run(std::size_t i) const {
    std::size_t end = i;
    while (end < m_s.size() && text::is_letter(m_s[end])) ++end;
    return end;
  }

  // The word at `i` starts with `word`, compared in Turkish lower case with ı read as i.
  bool starts_word(std::size_t i, std::u32string_view word) const {
    for (std::size_t k = 0; k < word.size(); ++k)
      if (i + k >= m_s.size() || fold_code_char(m_s[i + k]) != fold_code_char(word[k])) return false;
    return true;
  }

  bool equals_one_of(std::size_t begin, std::size_t end, std::span<const std::u32string_view> words) const {
    const std::u32string_view run(m_s.data() + begin, end - begin);
    for (const auto& word : words)
      if (run == word) return true;
    return false;
  }

  // "geçici " before an article number; returns the position after it, or `i` when absent.
  std::size_t temporary(std::size_t i, bool& is_temporary) const {
    is_temporary = false;
    if (!starts_word(i, U"geçici") || text::is_letter(at(i + 6))) return i;
    const std::size_t after = spaces(i + 6);
    if (after == i + 6) return i;
    is_temporary = true;
    return after;
  }

  // An article number of 1–4 digits with an optional "/paragraph" ("/1", "/1-b"); fills `article`, returns the
  // position after it or npos.
  std::size_t article_number(std::size_t i, bool is_temporary, std::string& article) const {
    const std::size_t end = digit_run(i);
    if (end == i || end - i > 4) return std::string::npos;
    article = (is_temporary ? "Geçici " : "") + text::encode_utf8(std::u32string_view(m_s.data() + i, end - i));
    std::size_t after = end;
    if (at(after) == U'/' && text::is_digit(at(after + 1))) {
      after = digit_run(after + 1);
      // A sub-paragraph letter: "142/1-b".
      if (at(after) == U'-' && text::is_letter(at(after + 1)) && !text::is_letter(at(after + 2))) after += 2;
    }
    return after;
  }

  // ". " or "'inci"/"uncu"… after an article number; returns the position after it.
  std::size_t ordinal(std::size_t i) const {
    if (at(i) == U'.') return i + 1;
    const std::size_t start = is_apostrophe(at(i)) ? i + 1 : i;
    const std::size_t end = letter_run(start);
    if (end > start && equals_one_of(start, end, ordinal_endings)) return end;
    return i;
  }

  // White space, then a word beginning with "madde" ("maddesi", "maddesinin").
  std::optional<std::size_t> madde_word(std::size_t i) const {
    const std::size_t at_word = spaces(i);
    if (at_word == i || !starts_word(at_word, U"madde")) return std::nullopt;
    return letter_run(at_word);
  }

  // "<n> sayılı … Kanun… (geçici) <article>. madde"
  std::optional<match> by_number(std::size_t i) const {
    const std::size_t number_end = digit_run(i);
    if (number_end - i < 3 || number_end - i > 5 || text::is_letter(at(number_end))) return std::nullopt;
    const std::size_t sayili = spaces(number_end);
    if (sayili == number_end || !starts_word(sayili, U"sayılı") || is_word_char(at(sayili + 6))) return std::nullopt;
    const std::size_t gap_start = sayili + 6;
    std::size_t kanun = std::string::npos;
    for (std::size_t k = gap_start; k < m_s.size() && m_u16[k] - m_u16[gap_start] <= max_gap_before_kanun; ++k)
      if (!is_word_char(at(k - 1)) && starts_word(k, U"kanun")) {
        kanun = k;
        break;
      }
    if (kanun == std::string::npos) return std::nullopt;
    std::size_t p = letter_run(kanun);
    while (is_apostrophe(at(p)) && text::is_letter(at(p + 1))) p = letter_run(p + 1);
    const std::size_t after_kanun = spaces(p);
    if (after_kanun == p) return std::nullopt;
    bool is_temporary = false;
    match m;
    const std::size_t number_at = temporary(after_kanun, is_temporary);
    const std::size_t after_article = article_number(number_at, is_temporary, m.article);
    if (after_article == std::string::npos) return std::nullopt;
    const auto end = madde_word(ordinal(after_article));
    if (!end) return std::nullopt;
    m.law_number = text::encode_utf8(std::u32string_view(m_s.data() + i, number_end - i));
    int number = 0;
    std::from_chars(m.law_number.data(), m.law_number.data() + m.law_number.size(), number);
    if (const law_code* known = find_law_by_number(number)) m.law_code = known->code;
    m.end = *end;
    return m;
  }

  // A decision code written in capitals at `i`, alone or with a case ending glued on; returns the
  // table entry and the position after the code and its ending.
  const law_code* code_at(std::size_t i, std::size_t& after) const {
    const std::size_t run_end = letter_run(i);
    for (const law_code& entry : law_codes()) {
      if (!entry.in_decisions) continue;
      const std::u32string code = text::decode_utf8(entry.code);
      if (run_end - i < code.size() || std::u32string_view(m_s.data() + i, code.size()) != code) continue;
      const std::size_t code_end = i + code.size();
      if (code_end == run_end) {
        after = code_end;
        if (is_apostrophe(at(code_end)) && text::is_letter(at(code_end + 1))) {
          const std::size_t ending_end = letter_run(code_end + 1);
          if (!equals_one_of(code_end + 1, ending_end, case_endings)) return nullptr;
          after = ending_end;
        }
        return &entry;
      }
      if (equals_one_of(code_end, run_end, case_endings)) {
        after = run_end;
        return &entry;
      }
    }
    return nullptr;
  }

  // "TMK'nın (geçici) 166/1. maddesi" or "TBK m. 49", "HMK md.355", "CMK madde 289".
  std::optional<match> by_code(std::size_t i) const {
    std::size_t after_code = 0;
    const law_code* entry = code_at(i, after_code);
    if (!entry) return std::nullopt;
    const law_code* shown = find_law_by_number(entry->number);
    match m;
    m.law_code = shown ? shown->code : entry->code;
    m.law_number = std::to_string(entry->number);

    const std::size_t next = spaces(after_code);
    if (next > after_code) {
      bool is_temporary = false;
      const std::size_t number_at = temporary(next, is_temporary);
      const std::size_t after_article = article_number(number_at, is_temporary, m.article);
      if (after_article != std::string::npos)
        if (const auto end = madde_word(ordinal(after_article))) {
          m.end = *end;
          return m;
        }
    }
    // The abbreviated shape: only an apostrophe may stand between the code and "m."/"md."/"madde".
    if (after_code != i + text::decode_utf8(entry->code).size()) return std::nullopt;
    std::size_t p = after_code;
    if (is_apostrophe(at(p))) ++p;
    p = spaces(p);
    const std::size_t word_end = letter_run(p);
    const std::size_t length = word_end - p;
    const bool abbreviation = (length == 1 && starts_word(p, U"m")) || (length == 2 && starts_word(p, U"md")) ||
                              (length == 5 && starts_word(p, U"madde"));
    if (!abbreviation) return std::nullopt;
    p = word_end;
    if (at(p) == U'.') ++p;
    p = spaces(p);
    const std::size_t after_article = article_number(p, false, m.article);
    if (after_article == std::string::npos || text::is_digit(at(after_article))) return std::nullopt;
    m.end = after_article;
    return m;
  }

  std::u32string m_s;
  std::vector<std::size_t> m_u16;  // UTF-16 offset of each code point, and the total at the end
};

}  // namespace

std::vector<article_mention> scan_article_mentions(std::string_view text) {
  const std::string_view head = text.substr(0, text::byte_offset_at_utf16(text, mention_scan_limit));
  return scanner(text::decode_utf8(head)).run();
}

}  // namespace doravek::legislation
