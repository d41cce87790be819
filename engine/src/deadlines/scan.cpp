#include "doravek/deadlines/scan.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::deadlines {

namespace {

using doravek::text::decode_utf8;
using doravek::text::is_digit;
using doravek::text::is_letter;
using doravek::text::is_space;

bool is_word_char(char32_t c) { return is_letter(c) || is_digit(c); }

bool starts_with_at(const std::u32string& text, std::size_t pos, std::u32string_view part) {
  return pos <= text.size() && text.compare(pos, part.size(), part) == 0 && part.size() <= text.size() - pos;
}

std::size_t skip_spaces(const std::u32string& text, std::size_t pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos;
}

// The law code and article number a legal reference starts with: "HMK m.127" → (HMK, 127),
// "6502 sk. m.70/3" → (6502, 70), "İİK m.60/4, m.74" → (İİK, 60). References that do not start
// this way ("VUK ek m.1", "1086 sk. HUMK m.440") give nothing.
struct code_article {
  std::u32string code;     // lower case
  std::u32string article;  // digits
};

std::optional<code_article> code_and_article(const std::string& legal_ref) {
  const std::u32string ref = decode_utf8(doravek::text::to_lower_tr(legal_ref));
  std::size_t pos = 0;
  while (pos < ref.size() && is_word_char(ref[pos])) ++pos;
  if (pos == 0) return std::nullopt;
  code_article out{ref.substr(0, pos), {}};
  pos = skip_spaces(ref, pos);
  if (starts_with_at(ref, pos, U"sk.")) pos = skip_spaces(ref, pos + 3);
  if (starts_with_at(ref, pos, U"eski") && pos + 4 < ref.size() && is_space(ref[pos + 4]))
    pos = skip_spaces(ref, pos + 4);
  if (!starts_with_at(ref, pos, U"m.")) return std::nullopt;
  pos += 2;
  const std::size_t digits_start = pos;
  while (pos < ref.size() && is_digit(ref[pos])) ++pos;
  if (pos == digits_start) return std::nullopt;
  out.article = ref.substr(digits_start, pos - digits_start);
  return out;
}

// Where the text cites the code and article: "HMK m.127", "HMK’nın 127. maddesi", "hmk madde 127",
// "6502 sk. m.70". The article must stand as a whole number.
std::optional<std::size_t> find_citation(const std::u32string& text, const code_article& ref) {
  for (std::size_t at = text.find(ref.code); at != std::u32string::npos; at = text.find(ref.code, at + 1)) {
    if (at > 0 && is_word_char(text[at - 1])) continue;
    std::size_t pos = at + ref.code.size();
    if (pos < text.size() && is_word_char(text[pos])) continue;
    if (pos < text.size() && (text[pos] == U'\'' || text[pos] == U'\u2019')) {
      std::size_t suffix = pos + 1;
      while (suffix < text.size() && is_letter(text[suffix])) ++suffix;
      if (suffix > pos + 1) pos = suffix;
    }
    pos = skip_spaces(text, pos);
    if (starts_with_at(text, pos, U"sk.")) pos = skip_spaces(text, pos + 3);
    for (const std::u32string_view marker : {U"madde", U"m.", U"m", U""}) {
      if (!starts_with_at(text, pos, marker)) continue;
      const std::size_t number = skip_spaces(text, pos + marker.size());
      if (!starts_with_at(text, number, ref.article)) continue;
      const std::size_t end = number + ref.article.size();
      if (end < text.size() && is_word_char(text[end])) continue;
      if (number > 0 && is_digit(text[number - 1])) continue;
      return at;
    }
  }
  return std::nullopt;
}

bool whole_word_at(const std::u32string& text, std::size_t at, std::size_t length) {
  return (at == 0 || !is_word_char(text[at - 1])) &&
         (at + length >= text.size() || !is_word_char(text[at + length]));
}

bool mentions_a_term(const std::u32string& text) {
  for (const std::u32string_view word :
       {U"süre", U"içinde", U"zamanaşımı", U"zaman aşımı", U"hak düşürücü", U"hafta", U"ay içinde"})
    if (text.find(word) != std::u32string::npos) return true;
  for (const std::u32string_view word : {U"gün", U"gündür", U"günlük"})
    for (std::size_t at = text.find(word); at != std::u32string::npos; at = text.find(word, at + 1))
      if (whole_word_at(text, at, word.size())) return true;
  return false;
}

// "Cevaba cevap (replik) süresi" → "cevaba cevap": lower case, without brackets and the generic
// last word, so that the name as the answer writes it can be found.
std::u32string searchable_name(const std::string& name) {
  const std::u32string lower = decode_utf8(doravek::text::to_lower_tr(name));
  std::u32string plain;
  int depth = 0;
  for (const char32_t c : lower) {
    if (c == U'(') ++depth;
    else if (c == U')') depth = std::max(0, depth - 1);
    else if (depth == 0) plain += is_space(c) ? U' ' : c;
  }
  std::u32string collapsed;
  for (const char32_t c : plain)
    if (c != U' ' || (!collapsed.empty() && collapsed.back() != U' ')) collapsed += c;
  while (!collapsed.empty() && collapsed.back() == U' ') collapsed.pop_back();
  for (const std::u32string_view tail : {U" süresi", U" yolu", U" başvurusu"}) {
    if (collapsed.size() > tail.size() &&
        collapsed.compare(collapsed.size() - tail.size(), tail.size(), tail) == 0) {
      collapsed.resize(collapsed.size() - tail.size());
      break;
    }
  }
  return collapsed;
}

std::size_t utf16_size(const std::u32string& s) {
  std::size_t n = 0;
  for (const char32_t c : s) n += doravek::text::utf16_units(c);
  return n;
}

struct scored {
  const deadline_rule* rule;
  int score;
  std::size_t position;
};

std::vector<const deadline_rule*> rules_in(std::string_view utf8) {
  const std::u32string text = decode_utf8(doravek::text::to_lower_tr(utf8));
  const bool term_words = mentions_a_term(text);
  std::vector<scored> found;
  for (const deadline_rule& rule : rule_table()) {
    int score = 0;
    std::size_t position = std::u32string::npos;
    if (const auto ref = code_and_article(rule.legal_ref))
      if (const auto at = find_citation(text, *ref)) {
        score += 2;
        position = std::min(position, *at);
      }
    if (term_words) {
      const std::u32string name = searchable_name(rule.name);
      if (utf16_size(name) >= 5)
        if (const std::size_t at = text.find(name); at != std::u32string::npos) {
          score += 1;
          position = std::min(position, at);
        }
    }
    if (score > 0) found.push_back({&rule, score, position});
  }
  std::stable_sort(found.begin(), found.end(), [](const scored& a, const scored& b) {
    return a.score != b.score ? a.score > b.score : a.position < b.position;
  });
  std::vector<const deadline_rule*> rules;
  for (const scored& s : found) rules.push_back(s.rule);
  return rules;
}

}  // namespace

std::string text_hash(std::string_view utf8) {
  std::uint32_t h = 5381;
  std::size_t length = 0;
  const auto mix = [&h, &length](std::uint32_t unit) {
    h = h * 33u + unit;  // the same bits as JavaScript's `((h << 5) + h + c) | 0`
    ++length;
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = doravek::text::next_code_point(utf8, pos);
    if (c >= 0x10000) {
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      mix(0xD800 + (v >> 10));
      mix(0xDC00 + (v & 0x3FF));
    } else {
      mix(static_cast<std::uint32_t>(c));
    }
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[h % 36]);
    h /= 36;
  } while (h != 0);
  return digits + ":" + std::to_string(length);
}

bool worth_scanning(std::string_view utf8) {
  return doravek::text::utf16_length(doravek::text::trim(utf8)) >= 200;
}

std::vector<const deadline_rule*> suggest_rules_for_answer(std::string_view answer,
                                                           std::string_view question) {
  std::vector<const deadline_rule*> rules;
  if (doravek::text::utf16_length(answer) >= 40) rules = rules_in(answer);
  for (const deadline_rule* rule : rules_in(question))
    if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
  if (rules.size() > 4) rules.resize(4);
  return rules;
}

}  // namespace doravek::deadlines
