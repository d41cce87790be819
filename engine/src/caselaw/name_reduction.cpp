#include "doravek/caselaw/name_reduction.hpp"

#include <unordered_map>

#include "doravek/masking/masking.hpp"
#include "text_util.hpp"

namespace doravek::caselaw {

std::string initials(std::string_view name) {
  std::string out;
  bool at_word_start = true;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t c = text::next_code_point(name, pos);
    if (text::is_letter(c)) {
      if (at_word_start) {
        if (!out.empty()) out += ' ';
        text::append_utf8(out, text::upper_tr(c));
        out += '.';
      }
      at_word_start = false;
    } else {
      // An apostrophe starts a case ending, not a new word.
      if (c == U'\'' || c == U'’') break;
      at_word_start = true;
    }
  }
  return out;
}

namespace {

bool capitalised_word(const std::u32string& w) {
  if (w.size() < 2 || !text::is_upper_tr(w[0])) return false;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (!text::is_lower_tr(w[i])) return false;
  return true;
}

// Words that stand before a name without being part of it.
bool role_word(const std::u32string& w) {
  static const std::u32string roles[] = {U"davaci", U"davali", U"sanik", U"katilan", U"musteki", U"magdur", U"tanik", U"avukat",
                                         U"vekili", U"mudafi", U"davacilar", U"davalilar", U"sanıklar", U"ve", U"ile", U"bilirkisi"};
  const std::u32string folded = detail::fold32(w);
  for (const auto& r : roles)
    if (folded == r) return true;
  return false;
}

// Family members share a surname: where the person rules found "Evren Hazar", the other
// capitalised names ending in "Hazar" ("Özgü Sera Hazar") are names too.
void learn_relatives(masking::masker& m, std::string_view original) {
  std::vector<std::pair<std::u32string, std::string>> surnames;  // surname, category
  for (const auto& e : m.entries()) {
    const auto* category = masking::find_category(e.category);
    if (!category || !category->person) continue;
    const std::u32string value = text::decode_utf8(e.value);
    const std::size_t blank = value.find_last_of(U' ');
    if (blank == std::u32string::npos) continue;
    const std::u32string surname = value.substr(blank + 1);
    if (capitalised_word(surname) && surname.size() >= 3) surnames.emplace_back(surname, e.category);
  }
  if (surnames.empty()) return;
  const std::u32string s = text::decode_utf8(original);
  std::vector<std::pair<std::size_t, std::size_t>> words;  // start, end
  for (std::size_t i = 0; i < s.size();) {
    if (!text::is_letter(s[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && text::is_letter(s[j])) ++j;
    words.emplace_back(i, j);
    i = j;
  }
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::u32string word = s.substr(words[w].first, words[w].second - words[w].first);
    for (const auto& [surname, category] : surnames) {
      if (word != surname) continue;
      std::size_t first = w;
      // Up to two given names, each right before the next with one blank between.
      while (first > 0 && w - first < 2) {
        const auto [start, end] = words[first - 1];
        const std::u32string before = s.substr(start, end - start);
        if (end + 1 != words[first].first || s[end] != U' ' || !capitalised_word(before) || role_word(before)) break;
        --first;
      }
      if (first == w) continue;
      m.learn_name(detail::utf8(s.substr(words[first].first, words[w].second - words[first].first)), category);
    }
  }
}

// Words of institutions, companies and places. A person's name that contains one, or is followed by
// one ("Yunus Emre Devlet Hastanesi", "Ferdi Kaza Sigortası", "Turgut Özal Tıp Merkezi"), is the
// name of that institution and stays as written.
bool institution_word(std::string_view word) {
  static constexpr std::string_view stems[] = {
      "sigorta", "hastane", "merkez", "tip", "fakulte", "universite", "kurum", "mahkeme", "daire", "bakanlig", "sirket",
      "ticaret", "sanayi", "ltd", "vakf", "vakif", "dernek", "belediye", "okul", "lise", "cami", "cadde", "sokak",
      "mahalle", "bulvar", "devlet", "turizm", "insaat", "holding", "banka", "koop", "bolge", "il", "ilce", "park",
      "kaza", "anonim", "limited", "a.s", "as", "tic", "san", "nak", "ins", "koy", "kasaba", "apartman", "sitesi", "otel",
      "yargitay", "danistay", "cumhuriyet", "bassavcilig", "savcilig", "dava", "kabul", "kismen", "red", "asil", "birlesen",
      "karar", "hukum", "heyet", "kurul", "komisyon", "tahkim", "hakem", "mudurlug", "baskanlig", "valilig", "kaymakam",
      "emniyet", "karakol", "jandarma", "cezaevi", "tablo", "yasam", "kafe", "cafe", "market", "magaza", "lokanta", "restoran",
      "lti", "sti"};
  const std::string folded = text::fold(word);
  for (const auto stem : stems)
    if (folded.starts_with(stem) && (stem.size() > 2 || folded.size() <= stem.size() + 1)) return true;
  return false;
}

bool has_institution_word(std::string_view value) {
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t end = value.find(' ', start);
    if (end == std::string_view::npos) end = value.size();
    if (institution_word(value.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// The next two words after `pos` (skipping blanks and a case ending's apostrophe part).
bool institution_follows(const std::string& text, std::size_t pos) {
  std::size_t p = pos;
  if (p < text.size() && (text[p] == '\'' )) return false;  // a case ending: the name is used as a person's
  for (int word = 0; word < 2; ++word) {
    while (p < text.size() && text[p] == ' ') ++p;
    std::size_t end = p;
    while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '.' && text[end] != '\n' && text[end] != '\'') ++end;
    if (end == p) return false;
    if (institution_word(std::string_view(text).substr(p, end - p))) return true;
    p = end;
  }
  return false;
}

}  // namespace

namespace {

// A person's name as written: up to four words, each a capital followed by small letters (a case
// ending after an apostrophe may follow the last), none of them a word of institutions or of the
// judgment's own formulas.
bool written_as_a_name(std::string_view span) {
  std::string_view name = span;
  if (const std::size_t apostrophe = name.find_first_of("'"); apostrophe != std::string_view::npos) name = name.substr(0, apostrophe);
  if (const std::size_t curly = name.find("’"); curly != std::string_view::npos) name = name.substr(0, curly);
  int words = 0;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find(' ', start);
    if (end == std::string_view::npos) end = name.size();
    const std::u32string word = text::decode_utf8(name.substr(start, end - start));
    if (!capitalised_word(word) || institution_word(name.substr(start, end - start))) return false;
    ++words;
    start = end + 1;
  }
  return words >= 1 && words <= 4;
}

struct placeholder_span {
  std::size_t masked_open, masked_close;  // the placeholder in the masked text
  std::size_t start, end;                 // what it stands for in the original
};

// Where each placeholder of `masked` stands in `original`: the literal text after a placeholder
// (up to the next one) is found again in the original, so what lies before it is the value as
// written there, in its own letter case.
std::vector<placeholder_span> align(std::string_view original, const std::string& masked) {
  std::vector<placeholder_span> spans;
  std::size_t m = 0, o = 0;
  while (m < masked.size()) {
    const std::size_t open = masked.find('[', m);
    if (open == std::string::npos) break;
    const std::size_t close = masked.find(']', open);
    if (close == std::string::npos) break;
    const std::size_t literal = open - m;
    if (original.compare(o, literal, masked, m, literal) != 0) break;  // not aligned: stop, keep the rest as written
    o += literal;
    // The next literal stretch (at most 24 bytes, to the next placeholder or the end).
    const std::size_t next = masked.find('[', close + 1);
    const std::size_t take = std::min<std::size_t>((next == std::string::npos ? masked.size() : next) - (close + 1), 24);
    const std::string_view after(masked.data() + close + 1, take);
    std::size_t found = take == 0 ? (next == std::string::npos ? original.size() : std::string::npos) : original.find(after, o + 1);
    if (found == std::string::npos || found - o > 160) {
      // A bracket that is not a placeholder, or text that does not line up: keep it literal.
      if (original.compare(o, 1, "[") == 0) {
        ++o;
        m = open + 1;
        continue;
      }
      break;
    }
    spans.push_back({open, close, o, found});
    o = found;
    m = close + 1;
  }
  return spans;
}

}  // namespace

reduced_text reduce_private_names(std::string_view text) {
  // A masker of its own: it learns nothing of the user's map and is dropped after the text.
  masking::masker m;
  if (m.mask(text).count == 0) return {std::string(text), 0};
  learn_relatives(m, text);
  const masking::mask_result masked = m.mask(text);
  std::unordered_map<std::string, bool> person;
  for (const auto& e : m.entries()) {
    const auto* category = masking::find_category(e.category);
    person[e.placeholder] = category && category->person && !has_institution_word(e.value);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  int names = 0;
  for (const auto& span : align(text, masked.text)) {
    const std::string placeholder = masked.text.substr(span.masked_open, span.masked_close + 1 - span.masked_open);
    const std::string_view written = text.substr(span.start, span.end - span.start);
    const auto known = person.find(placeholder);
    if (known == person.end() || !known->second || !written_as_a_name(written) || institution_follows(masked.text, span.masked_close + 1)) continue;
    // The case ending stays: "Evren Hazar'a" → "E. H.'a".
    std::size_t ending = written.find('\'');
    if (const std::size_t curly = written.find("’"); curly < ending) ending = curly;
    out.append(text, copied, span.start - copied);
    out += initials(written.substr(0, ending));
    if (ending != std::string_view::npos) out.append(written.substr(ending));
    copied = span.end;
    ++names;
  }
  out.append(text, copied, std::string_view::npos);
  return {std::move(out), names};
}

}  // namespace doravek::caselaw
