#include "doravek/legislation/statute_query.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "doravek/legislation/law_codes.hpp"
#include "doravek/legislation/mentions.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::legislation {
namespace {

// Words that carry no subject in a question (folded).
const std::unordered_set<std::string> stop_words = {
    "ve", "veya", "ya", "ile", "bir", "bu", "su", "o", "mi", "mu", "ne", "nasil", "nedir", "neler", "nelerdir",
    "olur", "olan", "olarak", "icin", "de", "da", "ki", "gibi", "hangi", "kac", "midir", "var", "yok", "ise",
    "eger", "en", "cok", "daha", "sonra", "once", "kadar", "gore", "hakkinda", "ilgili", "madde", "maddesi",
    "maddeleri", "kanun", "kanunu", "kanunun", "kanunda", "sayili", "nedeniyle", "halinde", "durumunda", "icinde",
    "her", "hem", "ama", "fakat", "ancak", "dair", "iliskin", "uzere", "oldugu", "olmasi", "olup", "edilir",
    "eder", "etmek", "yapilir", "nelerdir", "misin", "miyim", "lazim", "gerekir", "gerekli", "acaba", "the",
    "m", "md", "s"};

// Everyday legal wording and the words the statutes use for it (folded prefixes): a lawyer asks
// for "kira tespiti" and "ihbar süresi", the law says "belirlenmesi" and "bildirilmesi".
struct wording {
  std::string_view asked;  // prefix of a folded query word
  std::string_view also;   // extra term
};
constexpr wording statute_wording[] = {
    {"tespit", "belirl*"}, {"ihbar", "bildir*"}, {"tahliye", "bosalt*"}, {"taahhu", "ustlen*"},
    {"haksiz", "aykiri"},  {"isten", "fesih"},   {"kovul", "fesih"},     {"tazminat", "zarar*"},
};

// Case and possessive endings, folded, longest first: "davası" and "dava" share "dava*", "itirazın"
// and "itiraz" share "itiraz*". Stripping keeps at least four letters ("kira" stays), a second
// ending at least five ("bedelinin" → "bedel", "tahliye" → "tahli").
constexpr std::string_view endings[] = {"larinin", "lerinin", "larini", "lerini", "larin", "lerin", "lari", "leri",
                                        "ndan", "nden", "nin", "nun", "dan", "den", "tan", "ten", "lar", "ler",
                                        "in", "un", "si", "su", "da", "de", "ta", "te", "na", "ne", "ya", "ye",
                                        "yi", "yu", "i", "u", "a", "e"};
constexpr std::size_t min_stem_letters = 4;
constexpr std::size_t prefix_letters = 6;

bool is_word_char(char32_t c) { return text::is_letter(c) || text::is_digit(c); }
bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'’' || c == U'‘'; }

struct token {
  std::u32string text;  // the word as written
  std::size_t begin = 0, end = 0;
  bool digits = false;
};

// Words and numbers; a suffix after an apostrophe ("Kanun'un") belongs to its word and is dropped.
std::vector<token> tokens_of(const std::u32string& s) {
  std::vector<token> out;
  for (std::size_t i = 0; i < s.size();) {
    if (!is_word_char(s[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && is_word_char(s[end])) ++end;
    token t{s.substr(i, end - i), i, end, std::all_of(s.begin() + i, s.begin() + end, text::is_digit)};
    if (end + 1 < s.size() && is_apostrophe(s[end]) && text::is_letter(s[end + 1])) {
      ++end;
      while (end < s.size() && is_word_char(s[end])) ++end;
    }
    t.end = end;
    out.push_back(std::move(t));
    i = end;
  }
  return out;
}

std::string folded(const std::u32string& word) { return text::fold(text::encode_utf8(word)); }

// "[MUVEKKIL_1]", "[TCKN_12]": masking placeholders carry nothing to search for.
std::size_t placeholder_end(const std::u32string& s, std::size_t i) {
  if (s[i] != U'[') return 0;
  std::size_t p = i + 1, letters = 0;
  while (p < s.size() && ((s[p] >= U'A' && s[p] <= U'Z') || s[p] == U'_' || text::is_upper_tr(s[p]))) {
    letters += s[p] != U'_';
    ++p;
  }
  if (letters == 0 || p == i + 1 || s[p - 1] != U'_') return 0;
  const std::size_t digits_start = p;
  while (p < s.size() && text::is_digit(s[p])) ++p;
  if (p == digits_start || p - digits_start > 4 || p >= s.size() || s[p] != U']') return 0;
  return p + 1;
}

std::u32string without_placeholders(const std::u32string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t end = placeholder_end(s, i)) {
      i = end;
      out += U' ';
      continue;
    }
    out += s[i++];
  }
  return out;
}

// A code as a lawyer types it: "TBK", "İşK", "Tbk"; a lower-case word ("ay", "bk") is a word.
const law_code* typed_code(const token& t) {
  if (t.digits || t.text.size() < 2 || !text::is_upper_tr(t.text[0])) return nullptr;
  return find_law_code(text::encode_utf8(t.text));
}

bool is_article_word(const std::string& folded_word) {
  return folded_word == "m" || folded_word == "md" || folded_word.starts_with("madde");
}

// "TBK 344", "TBK m. 344/1", "İşK madde 17", "HMK'nın geçici 3. maddesi".
void code_references(const std::vector<token>& tokens, std::vector<explicit_reference>& out) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const law_code* code = typed_code(tokens[i]);
    if (!code) continue;
    std::size_t j = i + 1;
    if (j < tokens.size() && is_article_word(folded(tokens[j].text))) ++j;
    bool temporary = false;
    if (j < tokens.size() && folded(tokens[j].text) == "gecici") {
      temporary = true;
      ++j;
    }
    if (j >= tokens.size() || !tokens[j].digits || tokens[j].text.size() > 4) continue;
    const law_code* shown = code->number ? find_law_by_number(code->number) : code;
    out.push_back({std::string(shown->code == std::string_view("IYUK") ? "İYUK" : shown->code),
                   code->number ? std::to_string(code->number) : "",
                   (temporary ? "Geçici " : "") + text::encode_utf8(tokens[j].text)});
  }
}

void add_unique(std::vector<explicit_reference>& into, explicit_reference ref) {
  const bool seen = std::any_of(into.begin(), into.end(), [&](const explicit_reference& r) {
    const bool same_law = !r.law_number.empty() && !ref.law_number.empty() ? r.law_number == ref.law_number
                                                                           : r.law_code == ref.law_code;
    return same_law && r.article == ref.article;
  });
  if (!seen && into.size() < max_query_references) into.push_back(std::move(ref));
}

std::vector<explicit_reference> references_of(const std::string& utf8, const std::vector<token>& tokens) {
  std::vector<explicit_reference> found;
  std::vector<explicit_reference> by_code;
  code_references(tokens, by_code);
  for (auto& ref : by_code) add_unique(found, std::move(ref));
  for (const article_mention& m : scan_article_mentions(utf8)) add_unique(found, {m.law_code, m.law_number, m.article});
  return found;
}

bool is_content_word(const token& t, const std::string& f) {
  return !t.digits && f.size() >= 2 && !stop_words.contains(f) && !typed_code(t);
}

std::string stem_of(std::string folded_word) {
  for (int pass = 0; pass < 2; ++pass) {
    bool stripped = false;
    for (const std::string_view ending : endings)
      if (folded_word.size() >= ending.size() + min_stem_letters + pass && folded_word.ends_with(ending)) {
        folded_word.resize(folded_word.size() - ending.size());
        stripped = true;
        break;
      }
    if (!stripped) break;
  }
  return folded_word;
}

std::string term_of(const std::string& f) {
  if (text::utf16_length(f) <= 3) return f;
  const std::u32string letters = text::decode_utf8(stem_of(f));
  return text::encode_utf8(letters.substr(0, std::min(letters.size(), prefix_letters))) + "*";
}

}  // namespace

std::string reduce_query(std::string_view text_in) {
  const std::u32string s = without_placeholders(text::decode_utf8(text_in));
  const std::string cleaned = text::encode_utf8(s);
  if (text::utf16_length(cleaned) <= reduced_query_limit) {
    std::string out;
    for (std::size_t pos = 0; pos < cleaned.size();) {
      const char32_t c = text::next_code_point(cleaned, pos);
      if (text::is_space(c)) {
        if (!out.empty() && out.back() != ' ') out += ' ';
      } else {
        text::append_utf8(out, c);
      }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  const std::vector<token> tokens = tokens_of(s);
  std::string out;
  for (const explicit_reference& ref : references_of(cleaned, tokens))
    out += (ref.law_code.empty() ? ref.law_number + " sayılı Kanun" : ref.law_code) + " m. " + ref.article + " ";
  struct tally {
    std::size_t count = 0, first = 0;
    std::string word;
  };
  std::unordered_map<std::string, tally> counts;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string f = folded(tokens[i].text);
    if (f.size() < 4 || !is_content_word(tokens[i], f)) continue;
    auto [it, fresh] = counts.try_emplace(f, tally{0, i, text::to_lower_tr(text::encode_utf8(tokens[i].text))});
    ++it->second.count;
  }
  std::vector<const tally*> ranked;
  for (const auto& [key, t] : counts) ranked.push_back(&t);
  std::sort(ranked.begin(), ranked.end(), [](const tally* a, const tally* b) {
    return a->count != b->count ? a->count > b->count : a->first < b->first;
  });
  if (ranked.size() > max_key_terms) ranked.resize(max_key_terms);
  for (const tally* t : ranked) out += t->word + " ";
  if (!out.empty()) out.pop_back();
  return out;
}

statute_query plan_statute_query(std::string_view query) {
  const std::string reduced = reduce_query(query);
  const std::u32string s = text::decode_utf8(reduced);
  const std::vector<token> tokens = tokens_of(s);
  statute_query plan;
  plan.references = references_of(reduced, tokens);
  std::unordered_set<std::string> seen;
  auto add_term = [&](std::string term) {
    if (plan.terms.size() < max_query_terms && seen.insert(term).second) plan.terms.push_back(std::move(term));
  };
  for (const token& t : tokens) {
    const std::string f = folded(t.text);
    if (!is_content_word(t, f)) continue;
    add_term(term_of(f));
    for (const wording& w : statute_wording)
      if (f.starts_with(w.asked)) add_term(std::string(w.also));
  }
  return plan;
}

}  // namespace doravek::legislation
