#include "assistant/query_terms.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "doravek/legislation/mentions.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::backend::assistant {

namespace {

constexpr std::size_t prefix_letters = 5;
constexpr std::size_t max_terms = 24;

// Words that carry no subject of their own in a lawyer's question (folded).
const std::set<std::string, std::less<>> filler = {
    "acaba", "ait", "ama", "ancak", "artik", "asagi", "aslinda", "ayni", "bana", "bazi", "belki", "ben", "beni", "benim",
    "bile", "bir", "biri", "birkac", "biz", "bize", "bizim", "bu", "buna", "bunu", "bunun", "cok", "da", "daha", "de",
    "degil", "diye", "diger", "en", "fakat", "gibi", "gore", "hala", "hangi", "hangisi", "hem", "hep", "her", "hic", "icin",
    "ile", "ise", "iste", "kadar", "kendi", "ki", "mi", "mu", "mudur", "midir", "nasil", "ne", "neden", "nedir", "nerede",
    "niye", "o", "olan", "olarak", "olur", "olursa", "on", "ona", "onu", "onun", "sonra", "soyle", "su", "sunu", "siz",
    "size", "sizin", "tum", "var", "varsa", "ve", "veya", "ya", "yani", "yok", "zaten", "lutfen", "merhaba", "olabilir",
    "mumkun", "gerekir", "gerekiyor", "yapmali", "yapabilir", "miyim", "miyiz", "misiniz", "musunuz", "dir", "tir",
    "sey", "seyi", "durum", "durumda", "durumunda", "soru", "hakkinda", "ilgili", "icinde", "uzerine", "oldu", "olmus",
    "olsa", "olacak", "olacagi", "olacagim", "etti", "etmedi", "etmiyor", "ediyor", "yapti", "yapmadi", "yapmiyor", "yapiyor", "olmali", "olsun", "olmaz", "oluyor", "olmasi", "olmus", "edebilir", "eder", "etmek", "yapmak", "istiyorum", "istiyor", "bilgi", "nelerdir", "neler", "hangileri",
};

// Beginnings of the light verbs' and the asker's own forms ("yapabilirim", "müvekkilim", the
// "kimlik no" label of a masked number): in any inflection they say nothing about the subject.
constexpr std::array<std::string_view, 16> filler_stems = {"yapabil", "yapmal", "yapmam", "edebil",  "olabil",   "alabil",   "acabil",
                                                           "verebil", "isteyebil", "istiyor", "istedi", "muvekkil", "kimlik", "numara", "edil", "acmak"};

bool is_filler(std::string_view folded) {
  if (filler.count(folded)) return true;
  return std::any_of(filler_stems.begin(), filler_stems.end(), [&](std::string_view stem) { return folded.substr(0, stem.size()) == stem; });
}

// Everyday phrases and the statutes' own words for them (all folded). A phrase matches when its
// words stand in the question in this order; its terms are added beside the question's own.
struct expansion {
  std::vector<std::string_view> phrase;
  std::vector<std::string_view> adds;
};
const std::vector<expansion> expansions = {
    {{"ev", "sahibi"}, {"kiraya", "veren"}},
    {{"ev", "sahibim"}, {"kiraya", "veren"}},
    {{"evden", "cikar"}, {"tahliye", "bosalt"}},
    {{"kiraci"}, {"kiraci", "kira"}},
    {{"kirayi"}, {"kira", "bedeli"}},
    {{"depozito"}, {"guvence"}},
    {{"satti"}, {"el", "degistir", "yeni", "malik"}},
    {{"isten", "cikar"}, {"fesih", "isci", "isveren"}},
    {{"ise", "iade"}, {"gecersiz", "gecerli", "sebep", "fesih"}},
    {{"kovul"}, {"fesih", "isci", "isveren"}},
    {{"patron"}, {"isveren"}},
    {{"maas"}, {"ucret"}},
    {{"odemiyor"}, {"odenmez", "temerrut"}},
    {{"birak"}, {"derhal", "fesih"}},
    {{"mesai"}, {"fazla", "calisma"}},
    {{"izin"}, {"yillik", "izin"}},
    {{"ihbar"}, {"bildirim", "sureli", "fesih"}},
    {{"kaza"}, {"kaza", "zarar", "motorlu"}},
    {{"carpti"}, {"motorlu", "arac", "kaza"}},
    {{"tedavi"}, {"tedavi", "bedensel", "gider"}},
    {{"aldat"}, {"zina"}},
    {{"bosan"}, {"bosanma"}},
    {{"cocuk", "kimde"}, {"velayet"}},
    {{"miras"}, {"mirasci", "yasal"}},
    {{"pay", "alir"}, {"altsoy", "esit"}},
    {{"kocam"}, {"sag", "kalan", "es"}},
    {{"karim"}, {"sag", "kalan", "es"}},
    {{"vasiyet"}, {"vasiyetname", "olume", "bagli", "sakli"}},
    {{"senet"}, {"bono", "kambiyo"}},
    {{"imza"}, {"imzaya", "itiraz"}},
    {{"cevap", "suresi"}, {"cevap", "dilekcesi", "sure"}},
    {{"tapu"}, {"tasinmaz", "tescil"}},
    {{"arsa"}, {"tasinmaz"}},
    {{"apartman"}, {"kat", "malik", "anagayrimenkul"}},
    {{"aidat"}, {"genel", "gider", "katilma"}},
    {{"dayak"}, {"siddet", "yaralama"}},
    {{"kavga"}, {"yaralama"}},
    {{"caldi"}, {"hirsizlik"}},
    {{"hirsiz"}, {"hirsizlik"}},
    {{"dolandir"}, {"dolandiricilik"}},
    {{"zarar", "verdi"}, {"mala", "zarar", "verme"}},
    {{"bozuk", "cikti"}, {"ayipli", "mal", "secimlik"}},
    {{"iade"}, {"cayma", "mesafeli"}},
    {{"internetten"}, {"mesafeli"}},
    {{"izinsiz"}, {"acik", "riza"}},
    {{"saglik", "veri"}, {"ozel", "nitelikli"}},
    {{"avukat", "ucreti"}, {"avukatlik", "ucreti"}},
    {{"zamaninda", "odeme"}, {"temerrut"}},
    {{"faiz"}, {"temerrut", "faizi"}},
    {{"emekli"}, {"yaslilik", "sigortasi"}},
    {{"tebligat"}, {"teblig"}},
    {{"arabulucu"}, {"arabulucu", "arabuluculuk"}},
};

// The blocks the conversation engine appends after the question.
constexpr std::array<std::string_view, 4> block_openers = {"[Ek doküman", "[Müvekkil dosyası", "[Site taraması", "[Eklenen bağlam"};

bool is_placeholder(std::string_view inside) {
  // [CATEGORY_n]: capital letters and underscores, then an underscore and one to three digits.
  const auto underscore = inside.rfind('_');
  if (underscore == std::string_view::npos || underscore == 0 || inside.size() - underscore - 1 < 1 || inside.size() - underscore - 1 > 3) return false;
  for (std::size_t i = underscore + 1; i < inside.size(); ++i)
    if (inside[i] < '0' || inside[i] > '9') return false;
  std::size_t pos = 0;
  while (pos < underscore) {
    const char32_t c = text::next_code_point(inside, pos);
    if (c != U'_' && !text::is_upper_tr(c)) return false;
  }
  return true;
}

// The text with every placeholder replaced by a blank.
std::string without_placeholders(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      const auto close = text.find(']', i + 1);
      if (close != std::string_view::npos && close - i <= 24 && is_placeholder(text.substr(i + 1, close - i - 1))) {
        out += ' ';
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

struct word {
  std::string raw;     // as written
  std::string folded;  // lower case, marks stripped
  bool digits = false;
  std::size_t clause = 0;
};

bool ends_clause(char32_t c) { return c == U'.' || c == U',' || c == U';' || c == U':' || c == U'?' || c == U'!' || c == U'\n'; }

std::vector<word> words_of(std::string_view text) {
  std::vector<word> out;
  std::size_t pos = 0;
  word current;
  bool all_digits = true;
  std::size_t clause = 0;
  auto flush = [&] {
    if (!current.raw.empty()) {
      current.digits = all_digits;
      current.clause = clause;
      out.push_back(std::move(current));
    }
    current = {};
    all_digits = true;
  };
  while (pos < text.size()) {
    const char32_t c = text::next_code_point(text, pos);
    if (text::is_letter(c) || text::is_digit(c)) {
      text::append_utf8(current.raw, c);
      text::append_utf8(current.folded, text::strip_turkish_mark(text::lower_tr(c)));
      all_digits = all_digits && text::is_digit(c);
    } else {
      flush();
      if (ends_clause(c) && !out.empty() && out.back().clause == clause) ++clause;
    }
  }
  flush();
  return out;
}

std::string first_letters(std::string_view folded, std::size_t n) {
  std::size_t pos = 0, count = 0;
  while (pos < folded.size() && count < n) {
    text::next_code_point(folded, pos);
    ++count;
  }
  return std::string(folded.substr(0, pos));
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool is_article_word(std::string_view folded) { return folded == "m" || folded == "md" || folded == "madde" || starts_with(folded, "maddes"); }

// A law code as typed: two to eight letters, at least two of them capitals ("TBK", "İİK", "İşK"),
// or any spelling of a known code in lower case ("hmk") when an article number follows.
bool looks_like_code(const word& w) {
  if (w.digits || w.raw.size() > 16) return false;
  std::size_t pos = 0, letters = 0, capitals = 0;
  while (pos < w.raw.size()) {
    const char32_t c = text::next_code_point(w.raw, pos);
    if (!text::is_letter(c)) return false;
    ++letters;
    capitals += text::is_upper_tr(c) ? 1 : 0;
  }
  return letters >= 2 && letters <= 8 && (capitals >= 2 || w.folded.size() <= 5);
}

// The case endings a code takes before its article ("TBK'nın 315. maddesi").
bool is_case_ending(std::string_view f) {
  static const std::set<std::string, std::less<>> endings = {"nin", "in", "un", "nun", "un", "da", "de", "nda", "nde", "ta", "te", "ya", "ye", "a", "e"};
  return endings.count(f) > 0;
}

void scan_named(const std::vector<word>& ws, std::vector<named_article>& out) {
  auto add = [&](std::string law, bool by_number, std::string article) {
    for (const auto& n : out)
      if (n.law == law && n.article == article) return;
    if (out.size() < 12) out.push_back({std::move(law), by_number, std::move(article)});
  };
  for (std::size_t i = 0; i < ws.size(); ++i) {
    // "<number> sayılı … <n>. madde": the article within a few words of the law's number.
    if (ws[i].digits && ws[i].raw.size() >= 3 && ws[i].raw.size() <= 5 && i + 1 < ws.size() && ws[i + 1].folded == "sayili") {
      for (std::size_t j = i + 2; j + 1 < ws.size() && j < i + 14; ++j)
        if (ws[j].digits && ws[j].raw.size() <= 4 && is_article_word(ws[j + 1].folded)) {
          add(ws[i].raw, true, ws[j].raw);
          break;
        }
      continue;
    }
    if (!looks_like_code(ws[i])) continue;
    std::size_t j = i + 1;
    if (j < ws.size() && is_case_ending(ws[j].folded)) ++j;
    const bool article_word_first = j < ws.size() && is_article_word(ws[j].folded);
    if (article_word_first) ++j;
    if (j >= ws.size() || !ws[j].digits || ws[j].raw.size() > 4) continue;
    // A bare "<CODE> <number>" counts only for a code written in capitals, so "son 3 gün" stays text.
    const bool article_word_after = j + 1 < ws.size() && is_article_word(ws[j + 1].folded);
    const bool capitals = ws[i].raw != ws[i].folded;
    if (!article_word_first && !article_word_after && !capitals) continue;
    add(ws[i].raw, false, ws[j].raw);
  }
}

bool phrase_at(const std::vector<word>& ws, std::size_t i, const std::vector<std::string_view>& phrase) {
  if (i + phrase.size() > ws.size()) return false;
  for (std::size_t k = 0; k < phrase.size(); ++k)
    if (!starts_with(ws[i + k].folded, phrase[k])) return false;
  return true;
}

}  // namespace

std::vector<std::string> folded_words(std::string_view text) {
  std::vector<std::string> out;
  for (auto& w : words_of(text)) out.push_back(std::move(w.folded));
  return out;
}

question_terms read_question(std::string_view masked_query, std::size_t max_scan) {
  std::string_view scanned = masked_query.substr(0, std::min(max_scan, masked_query.size()));
  // Never cut inside a character.
  while (!scanned.empty() && scanned.size() < masked_query.size() && (static_cast<unsigned char>(masked_query[scanned.size()]) & 0xC0) == 0x80)
    scanned.remove_suffix(1);
  std::size_t question_end = scanned.size();
  for (auto opener : block_openers) question_end = std::min(question_end, scanned.find(opener));
  const std::string clean_question = without_placeholders(scanned.substr(0, question_end));
  const std::string clean_blocks = question_end < scanned.size() ? without_placeholders(scanned.substr(question_end)) : std::string{};

  question_terms out;
  const auto question_words = words_of(clean_question);
  // The engine's scanner reads the shapes decisions cite in ("6100 sayılı Kanun'un 345. maddesi",
  // "TMK'nın 166/1. maddesi", "HMK m. 355"); the words then add a bare "HMK 127".
  for (const auto& m : legislation::scan_article_mentions(clean_question))
    if (out.named.size() < 12) out.named.push_back({m.law_code.empty() ? m.law_number : m.law_code, m.law_code.empty(), m.article});
  scan_named(question_words, out.named);
  std::map<std::string, std::size_t, std::less<>> seen;  // prefix → its place in out.terms
  auto add_term = [&](std::string_view folded, bool from_question, bool expansion, std::size_t clause) {
    const std::uint32_t bit = from_question ? std::uint32_t{1} << std::min<std::size_t>(clause, 31) : 0;
    std::string prefix = first_letters(folded, prefix_letters);
    if (prefix.size() < 2) return;
    if (auto it = seen.find(prefix); it != seen.end()) {
      out.terms[it->second].clauses |= bit;
      return;
    }
    if (out.terms.size() >= max_terms) return;
    seen.emplace(prefix, out.terms.size());
    out.terms.push_back({std::move(prefix), from_question, expansion, bit});
  };
  auto add_words = [&](const std::vector<word>& ws, bool from_question) {
    // A word read as part of a longer phrase ("işe iade") is not read again on its own ("iade" of
    // a returned purchase).
    std::vector<bool> in_phrase(ws.size(), false);
    for (std::size_t i = 0; i < ws.size(); ++i) {
      for (const auto& e : expansions) {
        if ((e.phrase.size() == 1 && in_phrase[i]) || !phrase_at(ws, i, e.phrase)) continue;
        for (auto added : e.adds) add_term(added, from_question, true, ws[i].clause);
        if (e.phrase.size() > 1)
          for (std::size_t k = i; k < i + e.phrase.size(); ++k) in_phrase[k] = true;
      }
      const word& w = ws[i];
      if (w.digits || is_filler(w.folded)) continue;
      // Short words ("ev", "iş") are too open as prefixes; they count through the phrases above.
      if (text::utf16_length(w.folded) < 3) continue;
      add_term(w.folded, from_question, false, w.clause);
    }
  };
  add_words(question_words, true);
  if (!clean_blocks.empty()) add_words(words_of(clean_blocks), false);
  return out;
}

}  // namespace doravek::backend::assistant
