// The masker: the mapping between values and placeholders, the name patterns, and the passes that
// replace personal data in a text. Each pass scans the text as the passes before it left it; a
// match never reaches into a placeholder that is already there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "doravek/masking/masking.hpp"
#include "doravek/text/utf.hpp"
#include "internal.hpp"
#include "names.hpp"
#include "scan.hpp"

namespace doravek::masking {

using namespace detail;

const std::vector<category_info>& categories() {
  static const std::vector<category_info> table = {
      {"MUVEKKIL", "müvekkil adı", true},        {"KARSI_TARAF", "karşı taraf adı", true},
      {"KISI", "kişi adı", true},                {"DAVACI", "davacı adı", true},
      {"DAVALI", "davalı adı", true},            {"SANIK", "sanık adı", true},
      {"MAGDUR", "mağdur adı", true},            {"TANIK", "tanık adı", true},
      {"AVUKAT", "avukat adı", true},            {"HAKIM", "hâkim adı", true},
      {"SAVCI", "savcı adı", true},              {"BILIRKISI", "bilirkişi adı", true},
      {"ADRES", "adres", false},                 {"DOGUM_TARIHI", "doğum tarihi", false},
      {"TAPU", "tapu ada/parsel", false},        {"PASAPORT", "pasaport no", false},
      {"NUFUS", "nüfus kayıt no", false},        {"SGK_NO", "SGK sicil no", false},
      {"SICIL", "sicil no", false},              {"SERI_NO", "kimlik seri no", false},
      {"SURUCU_BELGESI", "sürücü belgesi no", false}, {"KART_NO", "kart numarası", false},
      {"HESAP_NO", "hesap numarası", false},     {"SASI_NO", "şasi no", false},
      {"MERSIS", "MERSİS no", false},            {"DOGUM_YERI", "doğum yeri", false},
      {"NUFUS_YERI", "nüfusa kayıtlı yer", false}, {"IP", "IP adresi", false},
      {"DOSYA_NO", "esas/karar/dosya no", false}, {"FATURA_NO", "fatura no", false},
      {"ETTN", "ETTN / UUID", false},            {"REFERANS_NO", "referans / işlem no", false},
      {"NUMARA", "uzun sayısal tanımlayıcı", false}, {"TCKN", "T.C. kimlik no", false},
      {"VERGI_NO", "vergi no", false},           {"IBAN", "IBAN", false},
      {"TELEFON", "telefon", false},             {"E_POSTA", "e-posta", false},
      {"PLAKA", "plaka", false},
  };
  return table;
}

const category_info* find_category(std::string_view name) {
  for (const auto& c : categories())
    if (c.name == name) return &c;
  return nullptr;
}

namespace {

struct replacement {
  std::size_t b, e;
  std::size_t text_b, text_e;  // the new text, in the pass's replacement texts
};

struct name_pattern {
  std::vector<u32> words;  // each letter as canon() gives it
  int last_letters = 0;
  std::string key;
  bool surname_only = false;
};

constexpr std::uint64_t hash_seed = 1469598103934665603ULL;
inline std::uint64_t hash_step(std::uint64_t h, char32_t c) { return (h ^ c) * 1099511628211ULL; }

struct pattern_index {
  std::unordered_map<std::uint64_t, std::vector<int>> by_hash;
  // One bit per hash present: nearly every word of a text is no name's first word, and a clear bit
  // says so without a lookup.
  std::uint64_t bits[64] = {};
  // One bit per pair of first two letters of a first word (a pattern whose first word starts with a
  // single letter lets every word through): a word starting otherwise is no name's start.
  std::uint64_t pairs[64] = {};
  bool any_start = false;
  static std::size_t pair_bit(char32_t c0, char32_t c1) { return ((c0 * 0x9E3779B1u) ^ c1) & 4095u; }
  bool empty() const { return by_hash.empty(); }
  std::vector<int>& at(std::uint64_t h, const u32& first_word) {
    bits[(h >> 6) & 63] |= std::uint64_t{1} << (h & 63);
    if (first_word.size() >= 2 && is_letter(first_word[1])) {
      const std::size_t b = pair_bit(first_word[0], first_word[1]);
      pairs[b >> 6] |= std::uint64_t{1} << (b & 63);
    } else {
      any_start = true;
    }
    return by_hash[h];
  }
  bool may_hold(std::uint64_t h) const { return (bits[(h >> 6) & 63] >> (h & 63)) & 1; }
  bool may_start(char32_t c0, char32_t c1) const {
    if (any_start) return true;
    const std::size_t b = pair_bit(c0, c1);
    return (pairs[b >> 6] >> (b & 63)) & 1;
  }
};

std::string upper_plain(std::string_view s) {
  std::string out;
  for (std::size_t p = 0; p < s.size();) {
    char32_t c = text::next_code_point(s, p);
    if (text::is_space(c)) continue;
    text::append_utf8(out, c == U'i' || c == U'ı' ? U'I' : text::upper_tr(c));
  }
  return out;
}
std::string lower_plain(std::string_view s) {
  std::string out;
  for (std::size_t p = 0; p < s.size();) {
    char32_t c = text::next_code_point(s, p);
    text::append_utf8(out, c == U'I' || c == U'İ' ? U'i' : text::lower_tr(c));
  }
  return out;
}
std::string digits_only(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}
std::string without_spaces(std::string_view s) {
  std::string out;
  for (std::size_t p = 0; p < s.size();) {
    const char32_t c = text::next_code_point(s, p);
    if (!text::is_space(c)) text::append_utf8(out, c);
  }
  return out;
}
std::string lower_single_blanks(const std::string& s) {
  // Lower case (I and İ to i), white space runs to one blank, none at either end.
  std::string out;
  out.reserve(s.size());
  bool blank = false;
  for (std::size_t p = 0; p < s.size();) {
    const auto byte = static_cast<unsigned char>(s[p]);
    char32_t c = byte;
    if (byte < 0x80) ++p;
    else c = text::next_code_point(s, p);
    if (is_space(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    c = c == U'I' || c == U'İ' ? U'i' : text::lower_tr(c);
    if (c < 0x80) out += static_cast<char>(c);
    else text::append_utf8(out, c);
  }
  return out;
}


// Whether every blank-separated word of a name has two letters or more, so that its pattern (which
// leaves shorter words out) replaces exactly the name.
bool whole_words(u32v name) {
  int letters = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || is_space(name[i])) {
      if (i > 0 && !is_space(name[i - 1]) && letters < 2) return false;
      letters = 0;
    } else if (is_letter(name[i])) {
      ++letters;
    }
  }
  return true;
}

}  // namespace

struct masker::impl {
  std::unordered_map<std::string, std::string> forward;  // value key → placeholder
  std::unordered_map<std::string, std::string> reverse;  // placeholder → value
  std::unordered_map<std::string, int> counters;
  std::vector<entry> all;
  std::unordered_map<std::string, std::size_t> by_placeholder;
  std::vector<std::string> pending;  // value keys, oldest first; a key joins once, when first mapped

  std::vector<name_pattern> patterns;
  pattern_index groups[3];  // set names, learned names, surname-only
  std::unordered_set<std::string> group_keys[3];

  // State of one mask() call.
  u32 t;
  std::vector<std::pair<std::size_t, std::size_t>> placeholders;
  std::vector<replacement> reps;
  u32 rep_texts;  // the new texts of reps, one after another
  const mask_options* options = nullptr;
  int count = 0;

  // --- mapping ------------------------------------------------------------------------------
  const std::string& placeholder_for(const std::string& category, const std::string& value,
                                     const std::string& key) {
    const auto [it, fresh] = forward.try_emplace(key);
    if (!fresh) return it->second;
    const int n = ++counters[category];
    std::string placeholder;
    placeholder.reserve(category.size() + 8);
    placeholder.append("[").append(category).append("_").append(std::to_string(n)).append("]");
    if (by_placeholder.try_emplace(placeholder, all.size()).second)
      all.push_back(entry{placeholder, category, n, value, key});
    reverse.insert_or_assign(placeholder, value);
    it->second = std::move(placeholder);
    pending.push_back(key);
    return it->second;
  }

  void add_entry(const entry& e) {
    if (by_placeholder.count(e.placeholder)) return;
    by_placeholder[e.placeholder] = all.size();
    all.push_back(e);
  }

  // --- name patterns ------------------------------------------------------------------------
  // False when the name has no word of two letters.
  bool add_pattern(int group, u32v name, const std::string& key, bool surname_only) {
    name_pattern p;
    p.key = key;
    p.surname_only = surname_only;
    std::size_t i = 0;
    while (i < name.size() && p.words.size() < 6) {
      while (i < name.size() && is_space(name[i])) ++i;
      const std::size_t b = i;
      while (i < name.size() && !is_space(name[i])) ++i;
      if (b == i) break;
      u32 w;
      int letters = 0;
      for (std::size_t k = b; k < i; ++k) {
        w += canon(name[k]);
        if (is_letter(name[k])) ++letters;
      }
      // A word's trailing period ("Ahmet Y.") is punctuation of the text, not of the name.
      while (!w.empty() && w.back() == U'.') w.pop_back();
      if (letters < 2) continue;
      p.words.push_back(std::move(w));
      p.last_letters = letters;
    }
    if (p.words.empty() || p.words.front().empty() || !is_letter(p.words.front()[0])) return false;
    std::string signature;
    for (const auto& w : p.words) signature += to_utf8(w) + ' ';
    if (!group_keys[group].insert(signature).second) return true;
    std::uint64_t h = hash_seed;
    for (char32_t c : p.words.front()) {
      if (!is_letter(c)) break;
      h = hash_step(h, c);
    }
    patterns.push_back(std::move(p));
    groups[group].at(h, patterns.back().words.front()).push_back(static_cast<int>(patterns.size() - 1));
    return true;
  }

  // Length of the match of pattern `id` at p (with ending), or 0.
  std::size_t match_pattern(const name_pattern& p, std::size_t at, std::size_t& ending) const {
    if (p.surname_only && !is_upper(t[at])) return 0;
    std::size_t i = at;
    for (std::size_t k = 0; k < p.words.size(); ++k) {
      if (k > 0) {
        if (i >= t.size() || !is_space(t[i])) return 0;
        while (i < t.size() && is_space(t[i])) ++i;
      }
      for (char32_t c : p.words[k]) {
        if (i >= t.size() || canon(t[i]) != c) return 0;
        ++i;
      }
    }
    ending = 0;
    if (p.last_letters >= 4) {
      std::size_t j = i;
      while (j < t.size() && is_letter(t[j]) && j - i <= 4) ++j;
      if (j - i > 4) return 0;
      ending = j - i;
      i = j;
    }
    if (i < t.size() && is_alnum(t[i])) return 0;
    return i - at;
  }

  struct pattern_match {
    std::size_t length = 0, ending = 0;
    int id = -1;
  };
  // The longest pattern of `index` matching at p (a letter not preceded by a letter or digit).
  pattern_match best_match(const pattern_index& index, std::size_t p) {
    pattern_match best;
    if (p + 1 >= t.size() ? !index.any_start : !index.may_start(canon(t[p]), canon(t[p + 1]))) return best;
    m_hashes.clear();
    std::uint64_t h = hash_seed;
    for (std::size_t q = p; q < t.size() && is_letter(t[q]); ++q) {
      h = hash_step(h, canon(t[q]));
      m_hashes.push_back(h);
    }
    const std::size_t L = m_hashes.size();
    for (std::size_t k = L; k >= 1 && k + 5 > L; --k) {
      if (!index.may_hold(m_hashes[k - 1])) continue;
      const auto it = index.by_hash.find(m_hashes[k - 1]);
      if (it == index.by_hash.end()) continue;
      for (int id : it->second) {
        std::size_t ending = 0;
        const std::size_t len = match_pattern(patterns[static_cast<std::size_t>(id)], p, ending);
        if (len > best.length) best = {len, ending, id};
      }
    }
    return best;
  }
  std::vector<std::uint64_t> m_hashes;

  void apply_patterns(const pattern_index& index) {
    if (index.empty()) return;
    run_pass([&] {
      for (std::size_t p = next(0, c_letter_start); p < t.size(); p = next(p + 1, c_letter_start)) {
        if (p > 0 && is_digit(t[p - 1])) continue;
        const pattern_match best = best_match(index, p);
        if (best.id >= 0) {
          const auto& pat = patterns[static_cast<std::size_t>(best.id)];
          const auto fw = pat.surname_only && given_name_before(p) ? forward.end() : forward.find(pat.key);
          if (fw != forward.end()) {
            u32 suffix;
            if (best.ending) {
              suffix += U'\'';
              suffix.append(t, p + best.length - best.ending, best.ending);
            }
            if (put_placeholder(p, p + best.length, fw->second, suffix)) {
              used_patterns.push_back(best.id);
              p += best.length - 1;
              continue;
            }
          }
        }
        while (p + 1 < t.size() && is_letter(t[p + 1])) ++p;
      }
    });
  }

  // Patterns that replaced a name in the text being masked.
  std::vector<int> used_patterns;

  // Whether a given name stands right before p on its line, blanks apart ("Umut" before "Aksoy"):
  // then a surname pattern at p would give another member of the family the party's placeholder.
  bool given_name_before(std::size_t p) const {
    std::size_t e = p;
    while (e > 0 && (t[e - 1] == U' ' || t[e - 1] == U'\t')) --e;
    if (e == p || e == 0 || !is_letter(t[e - 1])) return false;
    std::size_t b = e;
    while (b > 0 && is_letter(t[b - 1])) --b;
    if (b > 0 && (is_digit(t[b - 1]) || t[b - 1] == U'_')) return false;
    return given_name_word(t, b, e);
  }

  void learn_relatives();

  // --- passes ---------------------------------------------------------------------------------
  bool placeholders_stale = true;  // the text changed since they were found
  u32 scratch;                     // the next text of a pass, reused to spare allocations

  // One byte of flags per character of t, kept in step with it: a pass jumps from one possible
  // start of its pattern to the next over these bytes, eight at a time, instead of asking every
  // character of a document the same questions.
  static constexpr std::uint8_t c_digit = flag::digit, c_letter = flag::letter,
                                c_letter_start = flag::letter_start, c_digit_start = flag::digit_start,
                                c_ascii_upper = flag::ascii_upper, c_mark = flag::mark, c_bracket = flag::bracket;
  std::vector<std::uint8_t> cls;
  std::vector<std::uint8_t> cls_scratch;
  std::vector<word> words;  // the text split into words, for the name rules

  static std::uint8_t classify(char32_t c, char32_t before) {
    std::uint8_t f = 0;
    if (is_digit(c)) {
      f = c_digit;
      if (!is_digit(before)) f |= c_digit_start;
    } else if (is_letter(c)) {
      f = c_letter;
      if (!is_letter(before)) f |= c_letter_start;
      if (is_ascii_upper(c)) f |= c_ascii_upper;
    } else if (c == U'[') {
      f = c_mark | c_bracket;
    } else if (c == U'+' || c == U'-' || c == U'@') {
      f = c_mark;
    }
    return f;
  }
  // Flags of s[b, e) where the character before s[b] is `before` (0 at the start of the text): each
  // character's own flags (from a table for ASCII), then the run starts for eight characters at a
  // time, where a digit or letter follows a character that is none.
  static std::uint8_t own_flags(char32_t c) { return classify(c, U'.') & ~(c_letter_start | c_digit_start); }
  static void classify_into(u32v s, std::size_t b, std::size_t e, char32_t before, std::uint8_t* out) {
    static const auto ascii = [] {
      std::array<std::uint8_t, 128> table{};
      for (char32_t c = 0; c < 128; ++c) table[c] = own_flags(c);
      return table;
    }();
    const std::size_t n = e - b;
    for (std::size_t i = 0; i < n; ++i) {
      const char32_t c = s[b + i];
      out[i] = c < 128 ? ascii[c] : own_flags(c);
    }
    static_assert(c_digit == 1 && c_letter == 2 && c_digit << 3 == c_digit_start && c_letter << 1 == c_letter_start);
    constexpr std::uint64_t digits = 0x0101010101010101ULL, letters = digits << 1;
    std::uint64_t previous = own_flags(before);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x;
      std::memcpy(&x, out + i, 8);
      const std::uint64_t begins = x & ~((x << 8) | previous);
      previous = x >> 56;
      x |= ((begins & digits) << 3) | ((begins & letters) << 1);
      std::memcpy(out + i, &x, 8);
    }
    for (; i < n; ++i) {
      const unsigned begins = out[i] & ~previous;
      previous = out[i];
      out[i] |= static_cast<std::uint8_t>(((begins & c_digit) << 3) | ((begins & c_letter) << 1));
    }
  }
  void classify_all() {
    cls.resize(t.size());
    classify_into(t, 0, t.size(), 0, cls.data());
  }

  std::size_t next(std::size_t p, std::uint8_t mask) const { return next_flagged(cls, p, mask); }

  // Where words start, by their first letter folded (a-z): the passes that look for a label of one
  // first letter visit only these. Made again after the text changed.
  std::array<std::vector<std::size_t>, 26> starts_by_letter;
  bool starts_stale = true;
  const std::vector<std::size_t>& starts_of(char letter) {
    if (starts_stale) {
      for (auto& v : starts_by_letter) v.clear();
      for (std::size_t p = next(0, c_letter_start); p < t.size(); p = next(p + 1, c_letter_start)) {
        const char32_t c = canon(t[p]);
        if (c >= U'a' && c <= U'z') starts_by_letter[c - U'a'].push_back(p);
      }
      starts_stale = false;
    }
    return starts_by_letter[static_cast<std::size_t>(letter - 'a')];
  }
  // Positions in order: the word starts of one first letter, and (when asked) where digit runs
  // start. next(from) gives the first at or after `from`.
  struct start_cursor {
    const impl& m;
    std::vector<const std::vector<std::size_t>*> letters;  // one list per first letter
    std::vector<std::size_t> at;
    bool digits;
    std::size_t digit = 0;
    bool digit_known = false;
    std::size_t next(std::size_t from) {
      std::size_t best = m.t.size();
      for (std::size_t k = 0; k < letters.size(); ++k) {
        const auto& list = *letters[k];
        while (at[k] < list.size() && list[at[k]] < from) ++at[k];
        if (at[k] < list.size()) best = std::min(best, list[at[k]]);
      }
      if (!digits) return best;
      if (!digit_known || digit < from) digit = m.next(from, c_digit_start), digit_known = true;
      return std::min(best, digit);
    }
  };
  // A cursor over the word starts of the given first letters (a-z), and digit runs when asked.
  start_cursor cursor(std::string_view first_letters, bool digits) {
    start_cursor c{*this, {}, {}, digits};
    for (char letter : first_letters) c.letters.push_back(&starts_of(letter));
    c.at.assign(c.letters.size(), 0);
    return c;
  }

  // placeholder_spans(t), from the "[" marks.
  void find_placeholders() {
    placeholders.clear();
    for (std::size_t p = next(0, c_bracket); p < t.size(); p = next(p + 1, c_bracket)) {
      std::size_t i = p + 1;
      while (i < t.size() && (is_ascii_upper(t[i]) || t[i] == U'_')) ++i;
      if (i == p + 1 || t[i - 1] != U'_' || i >= t.size() || !is_digit(t[i])) continue;
      while (i < t.size() && is_digit(t[i])) ++i;
      if (i < t.size() && t[i] == U']') placeholders.emplace_back(p, i + 1), p = i;
    }
  }

  template <typename Scan>
  void run_pass(Scan scan) {
    if (placeholders_stale) find_placeholders();
    placeholders_stale = false;
    reps.clear();
    rep_texts.clear();
    scan();
    if (reps.empty()) return;
    placeholders_stale = true;
    starts_stale = true;
    u32& out = scratch;
    std::vector<std::uint8_t>& flags = cls_scratch;
    out.clear();
    flags.clear();
    out.reserve(t.size() + reps.size() * 16);
    flags.reserve(t.size() + reps.size() * 16);
    std::size_t copied = 0;
    for (auto& r : reps) {
      out.append(t, copied, r.b - copied);
      flags.insert(flags.end(), cls.begin() + static_cast<std::ptrdiff_t>(copied),
                   cls.begin() + static_cast<std::ptrdiff_t>(r.b));
      const std::size_t at = out.size();
      out.append(rep_texts, r.text_b, r.text_e - r.text_b);
      flags.resize(out.size());
      classify_into(out, at, out.size(), at ? out[at - 1] : 0, flags.data() + at);
      copied = r.e;
      r.e = out.size();  // from here on: where the replacement ends in the new text
    }
    out.append(t, copied, u32::npos);
    flags.insert(flags.end(), cls.begin() + static_cast<std::ptrdiff_t>(copied), cls.end());
    // The character after a replacement has a new neighbour.
    for (const auto& r : reps)
      if (r.e < out.size()) flags[r.e] = classify(out[r.e], out[r.e - 1]);
    t.swap(out);
    cls.swap(flags);
  }

  bool free_span(std::size_t b, std::size_t e) const {
    if (b >= e) return false;
    if (!reps.empty() && reps.back().e > b) return false;
    auto it = std::lower_bound(placeholders.begin(), placeholders.end(), std::make_pair(b, std::size_t{0}),
                               [](const auto& a, const auto& v) { return a.second <= v.first; });
    return it == placeholders.end() || it->first >= e;
  }

  bool excluded(std::string_view category) const {
    return options && options->excluded.count(category) > 0;
  }

  bool put_placeholder(std::size_t b, std::size_t e, const std::string& placeholder, const u32& suffix = {}) {
    if (!free_span(b, e)) return false;
    const std::size_t text_b = rep_texts.size();
    // Placeholders this masker makes are ASCII; one taken over from another device may not be.
    if (std::all_of(placeholder.begin(), placeholder.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      for (const char c : placeholder) rep_texts += static_cast<char32_t>(c);
    else
      rep_texts += text::decode_utf8(placeholder);
    rep_texts += suffix;
    reps.push_back({b, e, text_b, rep_texts.size()});
    ++count;
    return true;
  }

  // The unmasked value of t[b, e) into `value`: a placeholder that an earlier pass left inside is
  // restored.
  void value_of(std::size_t b, std::size_t e, std::string& value) const {
    utf8_into(u32v(t).substr(b, e - b), value);
    if (value.find('[') != std::string::npos) value = restore_text(value, reverse);
  }

  // A value and its key, kept from one replacement to the next to spare allocations.
  std::string put_value, put_key;
  template <typename KeyFn>
  bool put(std::size_t b, std::size_t e, const std::string& category, KeyFn key_of) {
    if (excluded(category) || !free_span(b, e)) return false;
    value_of(b, e, put_value);
    put_key.assign(category).append(1, '|').append(key_of(put_value));
    return put_placeholder(b, e, placeholder_for(category, put_value, put_key));
  }

  std::optional<std::string> learn(std::string_view name, std::string_view category, bool set_name) {
    const std::string value(text::trim(name));
    const u32 decoded = text::decode_utf8(value);
    const std::string key = "KISI|" + text::fold(value);
    if (!add_pattern(set_name ? 0 : 1, decoded, key, false)) return std::nullopt;
    return placeholder_for(std::string(category), value, key);
  }

  void mask_all();
  void step_email();
  void step_names();
  void step_birth_dates();
  void step_land();
  void step_labelled_numbers();
  void step_places();
  void step_cards();
  void step_ip();
  void step_iban();
  void step_phones();
  void step_identity();
  void step_tax();
  void step_plates();
  void step_uuid_invoice();
  void step_case_numbers();
  void step_references();
  void step_addresses();
  void step_long_numbers();
  void step_codes();
};

masker::masker() : m_impl(std::make_unique<impl>()) {}
masker::~masker() = default;
masker::masker(masker&&) noexcept = default;
masker& masker::operator=(masker&&) noexcept = default;

namespace {
// The working storage of mask(), handed from one call to the next on a thread (a session masks
// with one masker, a style sample with a fresh one): a document is held several times over at four
// bytes a character, and taking fresh pages for it on every call costs as much as a few passes.
struct work_buffers {
  u32 t, scratch;
  std::vector<std::uint8_t> cls, cls_scratch;
  std::vector<word> words;
};
thread_local work_buffers spare_buffers;
// Storage for texts up to this many characters is kept; a larger one is given back.
constexpr std::size_t kept_characters = std::size_t{1} << 20;

template <typename Buffer>
void keep_or_release(Buffer& b, std::size_t limit) {
  b.clear();
  if (b.capacity() > limit) Buffer().swap(b);
}
}  // namespace

mask_result masker::mask(std::string_view input, const mask_options& options) {
  auto& m = *m_impl;
  work_buffers& spare = spare_buffers;
  m.t.swap(spare.t);
  m.scratch.swap(spare.scratch);
  m.cls.swap(spare.cls);
  m.cls_scratch.swap(spare.cls_scratch);
  m.words.swap(spare.words);
  code_points_of(input, m.t);
  m.classify_all();
  m.starts_stale = true;
  m.placeholders_stale = true;
  m.options = &options;
  m.count = 0;
  m.mask_all();
  mask_result result{utf8_of(m.t), m.count};
  keep_or_release(m.t, kept_characters);
  keep_or_release(m.scratch, kept_characters);
  keep_or_release(m.cls, kept_characters);
  keep_or_release(m.cls_scratch, kept_characters);
  keep_or_release(m.words, kept_characters / 4);
  m.t.swap(spare.t);
  m.scratch.swap(spare.scratch);
  m.cls.swap(spare.cls);
  m.cls_scratch.swap(spare.cls_scratch);
  m.words.swap(spare.words);
  m.options = nullptr;
  return result;
}

std::string masker::restore(std::string_view text) const { return restore_text(text, m_impl->reverse); }

nlohmann::json masker::restore_deep(const nlohmann::json& value) const {
  if (value.is_string()) return restore(value.get_ref<const std::string&>());
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(restore_deep(item));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = restore_deep(it.value());
    return out;
  }
  return value;
}

std::string masker::restore_placeholder(std::string_view placeholder) const {
  const auto it = m_impl->reverse.find(std::string(placeholder));
  return it == m_impl->reverse.end() ? std::string() : it->second;
}

void masker::import_entries(const std::vector<entry>& entries) {
  auto& m = *m_impl;
  for (const auto& e : entries) {
    if (m.reverse.count(e.placeholder)) continue;
    m.reverse[e.placeholder] = e.value;
    m.forward.emplace(e.value_key, e.placeholder);
    int& counter = m.counters[e.category];
    counter = std::max(counter, e.n);
    m.add_entry(e);
    const category_info* info = find_category(e.category);
    if (info && info->person) m.add_pattern(1, text::decode_utf8(text::trim(e.value)), e.value_key, false);
  }
}

std::vector<entry> masker::entries() const { return m_impl->all; }

std::vector<entry> masker::pending_entries() const {
  std::vector<entry> out;
  for (const auto& key : m_impl->pending) {
    const auto fw = m_impl->forward.find(key);
    if (fw == m_impl->forward.end()) continue;
    const auto at = m_impl->by_placeholder.find(fw->second);
    if (at != m_impl->by_placeholder.end()) out.push_back(m_impl->all[at->second]);
  }
  return out;
}

void masker::apply_claims(const std::vector<std::pair<std::string, std::string>>& claims) {
  auto& m = *m_impl;
  std::unordered_set<std::string_view> claimed;
  for (const auto& claim : claims) claimed.insert(claim.first);
  std::erase_if(m.pending, [&](const std::string& key) { return claimed.count(key) > 0; });
  for (const auto& [key, placeholder] : claims) {
    const auto fw = m.forward.find(key);
    if (fw == m.forward.end() || fw->second == placeholder) continue;
    // "[CATEGORY_n]"
    const std::size_t underscore = placeholder.rfind('_');
    if (placeholder.size() < 5 || placeholder.front() != '[' || placeholder.back() != ']' ||
        underscore == std::string::npos)
      continue;
    const std::string category = placeholder.substr(1, underscore - 1);
    const std::string digits = placeholder.substr(underscore + 1, placeholder.size() - underscore - 2);
    if (digits.empty() || digits.size() > 6 || digits_only(digits) != digits) continue;
    const int n = std::stoi(digits);
    const std::string value = m.reverse[fw->second];
    fw->second = placeholder;
    m.reverse[placeholder] = value;
    int& counter = m.counters[category];
    counter = std::max(counter, n);
    m.add_entry(entry{placeholder, category, n, value, key});
  }
}

void masker::set_names(std::string_view client, std::string_view opposing_party) {
  for (const auto& [name, category] : {std::pair{client, "MUVEKKIL"}, std::pair{opposing_party, "KARSI_TARAF"}}) {
    const std::string value(text::trim(name));
    if (text::utf16_length(value) < 3) continue;
    if (!m_impl->learn(value, category, true)) continue;
    // The surname alone, as a petition often writes it after the first mention.
    const u32 decoded = text::decode_utf8(value);
    std::vector<u32> words;
    std::size_t i = 0;
    while (i < decoded.size()) {
      while (i < decoded.size() && is_space(decoded[i])) ++i;
      const std::size_t b = i;
      while (i < decoded.size() && !is_space(decoded[i])) ++i;
      if (b < i) words.emplace_back(decoded.substr(b, i - b));
    }
    if (words.size() < 2) continue;
    const u32& last = words.back();
    int letters = 0;
    bool digit = false;
    for (char32_t c : last) letters += is_letter(c), digit |= is_digit(c);
    if (letters < 4 || digit) continue;
    m_impl->add_pattern(2, last, "KISI|" + text::fold(value), true);
  }
}

std::optional<std::string> masker::learn_name(std::string_view name, std::string_view category) {
  const category_info* info = find_category(category);
  if (!info || !info->person) return std::nullopt;
  int letters = 0;
  for (char32_t c : text::decode_utf8(name)) letters += is_letter(c);
  if (letters < 2) return std::nullopt;
  return m_impl->learn(name, category, false);
}

// ------------------------------------------------------------------------------------------------

void masker::impl::mask_all() {
  step_email();
  step_names();
  step_birth_dates();
  step_land();
  step_labelled_numbers();
  step_places();
  step_cards();
  step_ip();
  step_iban();
  step_phones();
  step_identity();
  step_tax();
  step_plates();
  step_uuid_invoice();
  step_case_numbers();
  step_references();
  step_addresses();
  step_long_numbers();
  step_codes();
}

// 1. E-mail addresses.
void masker::impl::step_email() {
  auto next_at = [&](std::size_t from) {
    for (std::size_t p = next(from, c_mark); p < t.size(); p = next(p + 1, c_mark))
      if (t[p] == U'@') return p;
    return u32::npos;
  };
  if (next_at(0) == u32::npos) return;
  auto local = [](char32_t c) {
    return is_alnum(c) || c == U'.' || c == U'_' || c == U'%' || c == U'+' || c == U'-';
  };
  auto domain = [](char32_t c) { return is_alnum(c) || c == U'-'; };
  run_pass([&] {
    std::size_t floor = 0;  // where the last match ended
    for (std::size_t at = next_at(0); at != u32::npos; at = next_at(at + 1)) {
      std::size_t b = at;
      while (b > floor && local(t[b - 1])) --b;
      if (b == at) continue;
      std::size_t i = at + 1;
      while (i < t.size() && domain(t[i])) ++i;
      if (i == at + 1) continue;
      std::size_t end = 0;
      while (i + 1 < t.size() && t[i] == U'.' && domain(t[i + 1])) {
        ++i;
        while (i < t.size() && domain(t[i])) ++i;
        end = i;
      }
      if (!end) continue;
      if (put(b, end, "E_POSTA", lower_plain)) floor = end, at = end - 1;
    }
  });
}

// 2 and 3. Known names, then names found by the detection rules, then the relatives of those
// masked.
void masker::impl::step_names() {
  used_patterns.clear();
  for (int g = 0; g < 3; ++g) apply_patterns(groups[g]);
  tokenize(t, cls, words);
  std::vector<name_span> spans = detect_names(t, words);
  std::stable_sort(spans.begin(), spans.end(), [](const name_span& a, const name_span& b) {
    return a.b != b.b ? a.b < b.b : a.e > b.e;
  });
  pattern_index fresh;
  std::size_t last_end = 0;
  bool any = false;
  for (const auto& s : spans) {
    if (any && s.b < last_end) continue;
    any = true;
    last_end = s.e;
    if (excluded(s.category) || place_named_after(t, words, s.b, s.e)) continue;
    // A known name already covers it (with its case ending, perhaps).
    bool covered = false;
    for (const auto* index : {&groups[0], &groups[1], &groups[2], &fresh})
      if (!index->empty() && best_match(*index, s.b).length >= s.e - s.b) covered = true;
    if (covered) continue;
    u32 name = t.substr(s.b, s.e - s.b);
    while (!name.empty() && (name.back() == U'.' || is_space(name.back()))) name.pop_back();
    if (name.find(U'[') != u32::npos || !whole_words(name)) continue;
    const std::string value = to_utf8(name);
    const std::string key = "KISI|" + text::fold(value);
    if (!forward.count(key)) placeholder_for(std::string(s.category), value, key);
    const std::size_t before = patterns.size();
    add_pattern(1, name, key, false);
    if (patterns.size() > before) {
      // Index the new pattern for the pass below as well.
      const auto& p = patterns.back();
      std::uint64_t h = hash_seed;
      for (char32_t c : p.words.front()) {
        if (!is_letter(c)) break;
        h = hash_step(h, c);
      }
      fresh.at(h, p.words.front()).push_back(static_cast<int>(patterns.size() - 1));
    } else {
      // Known already under another spelling of the same words: apply it again in this text.
      for (int id = 0; id < static_cast<int>(patterns.size()); ++id) {
        if (patterns[static_cast<std::size_t>(id)].key != key) continue;
        std::uint64_t h = hash_seed;
        for (char32_t c : patterns[static_cast<std::size_t>(id)].words.front()) {
          if (!is_letter(c)) break;
          h = hash_step(h, c);
        }
        auto& ids = fresh.at(h, patterns[static_cast<std::size_t>(id)].words.front());
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      }
    }
  }
  apply_patterns(fresh);
  learn_relatives();
}

// A surname of a person masked in this text, after another given name ("Deniz Aksoy", then "Umut
// Aksoy", "Umut Aksoy'un"): another member of the family, with a placeholder of its own. The given
// name may be an everyday word too ("Umut", "Barış"), but no legal, role or institution word.
void masker::impl::learn_relatives() {
  if (excluded("KISI")) return;
  std::unordered_set<u32> surnames;
  std::array<bool, 128> initials{};
  for (int id : used_patterns) {
    const auto& p = patterns[static_cast<std::size_t>(id)];
    const u32& last = p.words.back();
    if ((p.surname_only || p.words.size() >= 2) && last.size() >= 3 && last[0] < 128 && surname_word(to_utf8(last))) {
      surnames.insert(last);
      initials[last[0]] = true;
    }
  }
  if (surnames.empty()) return;
  // The length of the surname a capitalised word t[b, e) starts with, allowing a case ending glued
  // on ("Aksoyun"), or 0.
  u32 folded_word;
  auto surname_length = [&](std::size_t b, std::size_t e) -> std::size_t {
    const char32_t c = canon(t[b]);
    if (c >= 128 || !initials[c] || !is_upper(t[b]) || e - b > 40) return 0;
    folded_word.clear();
    for (std::size_t i = b; i < e; ++i) folded_word += canon(t[i]);
    for (std::size_t cut = folded_word.size(); cut + 4 >= folded_word.size() && cut >= 3; --cut)
      if (surnames.count(folded_word.substr(0, cut))) return cut;
    return 0;
  };
  // Most texts hold no such word outside the placeholders, and are not split into words again.
  bool any = false;
  for (std::size_t p = next(0, c_letter_start); p < t.size() && !any; p = next(p + 1, c_letter_start)) {
    const char32_t c = canon(t[p]);
    if (c >= 128 || !initials[c] || !is_upper(t[p]) || p == 0 || !is_space(t[p - 1])) continue;
    std::size_t e = p;
    while (e < t.size() && is_letter(t[e])) ++e;
    any = surname_length(p, e) > 0;
  }
  if (!any) return;
  tokenize(t, cls, words);
  pattern_index relatives;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const word& s = words[k];
    const word& g = words[k - 1];
    if (!s.capital || s.has_digit || g.next != gap::space || !g.capital || g.has_digit || g.letters < 2) continue;
    const std::size_t length = surname_length(s.b, s.e);
    if (!length || (g.b > 0 && (t[g.b - 1] == U'_' || is_digit(t[g.b - 1]))) || !given_name_word(t, g.b, g.e) ||
        place_named_after(t, words, g.b, s.e))
      continue;
    // Inside a longer run of capitalised words ("Çiftçioğlu İnşaat Taahhüt") the pair is no name of
    // its own; after "Sayın" or "Davalı" it is.
    if (k >= 2 && words[k - 2].next == gap::space && given_name_word(t, words[k - 2].b, words[k - 2].e)) continue;
    const u32 name = t.substr(g.b, s.b + length - g.b);
    const std::string value = to_utf8(name);
    const std::string key = "KISI|" + text::fold(value);
    if (!forward.count(key)) placeholder_for("KISI", value, key);
    const std::size_t before = patterns.size();
    if (add_pattern(1, name, key, false) && patterns.size() > before) {
      const auto& p = patterns.back();
      std::uint64_t h = hash_seed;
      for (char32_t c : p.words.front()) {
        if (!is_letter(c)) break;
        h = hash_step(h, c);
      }
      relatives.at(h, p.words.front()).push_back(static_cast<int>(patterns.size() - 1));
    }
  }
  apply_patterns(relatives);
}

namespace {

// The date `dd.mm.yyyy`, `dd/mm/yyyy` or `dd-mm-yyyy` (day and month of one or two digits)
// starting at p; returns its end or 0.
std::size_t date_at(u32v t, std::size_t p) {
  if (p > 0 && is_digit(t[p - 1])) return 0;
  auto number = [&](std::size_t& i, std::size_t least, std::size_t most, int& value) {
    const std::size_t from = i;
    value = 0;
    while (i < t.size() && is_digit(t[i]) && i - from < most) value = value * 10 + static_cast<int>(t[i++] - U'0');
    return i - from >= least && !(i < t.size() && is_digit(t[i]));
  };
  std::size_t i = p;
  int day = 0, month = 0, year = 0;
  if (!number(i, 1, 2, day) || i >= t.size()) return 0;
  const char32_t sep = t[i];
  if (sep != U'.' && sep != U'/' && sep != U'-') return 0;
  ++i;
  if (!number(i, 1, 2, month) || i >= t.size() || t[i] != sep) return 0;
  ++i;
  if (!number(i, 4, 4, year)) return 0;
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 ? i : 0;
}

// The month named by the word at p (1–12), with the word's end, or 0.
int month_at(u32v t, std::size_t p, std::size_t& end) {
  static constexpr std::string_view months[] = {"ocak",   "subat",  "mart",  "nisan", "mayis", "haziran",
                                                "temmuz", "agustos", "eylul", "ekim",  "kasim", "aralik"};
  for (int m = 0; m < 12; ++m)
    if ((end = label_at(t, p, months[m]))) return m + 1;
  return 0;
}

// The date written out, "12 Mart 1969", starting at p; returns its end or 0.
std::size_t long_date_at(u32v t, std::size_t p) {
  if (p > 0 && is_digit(t[p - 1])) return 0;
  std::size_t i = p;
  while (i < t.size() && is_digit(t[i]) && i - p < 3) ++i;
  if (i == p || i - p > 2 || i >= t.size() || t[i] != U' ') return 0;
  while (i < t.size() && t[i] == U' ') ++i;
  std::size_t end = 0;
  if (!month_at(t, i, end)) return 0;
  i = end;
  if (i >= t.size() || t[i] != U' ') return 0;
  while (i < t.size() && t[i] == U' ') ++i;
  std::size_t y = i;
  while (y < t.size() && is_digit(t[y])) ++y;
  return y - i == 4 ? y : 0;
}

// A birth date's key: dd.mm.yyyy however the date was written ("7/3/1969", "07-03-1969",
// "7 Mart 1969"), a year as it stands.
std::string birth_date_key(const std::string& value) {
  const u32 v = text::decode_utf8(value);
  int parts[3] = {0, 0, 0};
  int n = 0;
  for (std::size_t i = 0; i < v.size() && n < 3;) {
    if (is_digit(v[i])) {
      int x = 0;
      while (i < v.size() && is_digit(v[i])) x = x * 10 + static_cast<int>(v[i++] - U'0');
      parts[n++] = x;
    } else if (is_letter(v[i])) {
      std::size_t end = 0;
      const int month = month_at(v, i, end);
      if (!month) return value;
      parts[n++] = month;
      i = end;
    } else {
      ++i;
    }
  }
  if (n != 3) return value;
  char out[16];
  std::snprintf(out, sizeof out, "%02d.%02d.%04d", parts[0], parts[1], parts[2]);
  return out;
}

std::size_t skip_spaces(u32v t, std::size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// Optional separators between a label and its value: blanks, ":" and ".". A form lines its values
// up with blanks ("Doğum Yeri     : Erzurum"): a run of blanks counts as one.
std::size_t skip_label_separators(u32v t, std::size_t i) {
  const std::size_t from = i;
  std::size_t steps = 0;
  while (i < t.size() && steps < 6 && i - from < 48 && (is_space(t[i]) || t[i] == U':' || t[i] == U'.')) {
    if (!(is_space(t[i]) && i > from && is_space(t[i - 1]))) ++steps;
    ++i;
  }
  return i;
}

std::size_t digits_run(u32v t, std::size_t i) {
  std::size_t j = i;
  while (j < t.size() && is_digit(t[j])) ++j;
  return j - i;
}

}  // namespace

// 4. Birth dates: a date or a year before "doğumlu" (with its endings: "doğumludur",
// "doğumluyum"), "d.lu" or "tarihinde doğan", and a date after "doğum tarihi", "D.T." or "dt". The
// date may be written with ".", "/" or "-", or with the month's name.
void masker::impl::step_birth_dates() {
  auto born_after = [&](std::size_t q) {
    static constexpr std::u32string_view born = U"dogumlu";
    if (q > 0 && is_letter(t[q - 1])) return false;
    if (q + born.size() <= t.size()) {
      std::size_t k = 0;
      while (k < born.size() && canon(t[q + k]) == born[k]) ++k;
      if (k == born.size()) return true;
    }
    return label_at(t, q, "d.lu") || label_at(t, q, "tarihinde dogan");
  };
  run_pass([&] {
    auto starts = cursor("d", true);
    for (std::size_t p = starts.next(0); p < t.size(); p = starts.next(p + 1)) {
      if (is_digit(t[p])) {
        std::size_t end = date_at(t, p);
        if (!end) end = long_date_at(t, p);
        if (!end && (p == 0 || !is_digit(t[p - 1])) && digits_run(t, p) == 4) end = p + 4;
        if (!end) {
          p += digits_run(t, p) - 1;
          continue;
        }
        const std::size_t after = skip_spaces(t, end);
        // "1980'de doğan" is not the form.
        if (after > end && born_after(after) && put(p, end, "DOGUM_TARIHI", birth_date_key)) {
          p = end - 1;
          continue;
        }
        p = end - 1;
        continue;
      }
      std::size_t end = label_at(t, p, "dogum tarihi");
      if (!end) end = label_at(t, p, "d. t.");
      if (!end) end = label_at(t, p, "d.t.");
      if (!end) end = label_at(t, p, "d.t");
      if (!end) end = label_at(t, p, "dt");
      if (!end) continue;
      std::size_t q = skip_spaces(t, end);
      if (q < t.size() && (t[q] == U':' || t[q] == U'.')) q = skip_spaces(t, q + 1);
      std::size_t date_end = date_at(t, q);
      if (!date_end) date_end = long_date_at(t, q);
      if (date_end && put(q, date_end, "DOGUM_TARIHI", birth_date_key)) p = date_end - 1;
    }
  });
}

// 5. Land registry: "<n> ada <n> parsel", "ada (no) <n>, parsel (no) <n>".
void masker::impl::step_land() {
  run_pass([&] {
    auto starts = cursor("a", true);
    for (std::size_t p = starts.next(0); p < t.size(); p = starts.next(p + 1)) {
      std::size_t end = 0;
      if (is_digit(t[p]) && (p == 0 || !is_alnum(t[p - 1]))) {
        std::size_t i = p + digits_run(t, p);
        std::size_t j = skip_spaces(t, i);
        if (j == i) continue;
        std::size_t k = label_at(t, j, "ada");
        if (!k) continue;
        std::size_t m = skip_spaces(t, k);
        if (m == k || !digits_run(t, m)) continue;
        m += digits_run(t, m);
        std::size_t n = skip_spaces(t, m);
        if (n == m) continue;
        end = label_at(t, n, "parsel");
      } else if (canon(t[p]) == U'a') {
        std::size_t k = label_at(t, p, "ada");
        if (!k) continue;
        std::size_t m = skip_spaces(t, k);
        if (const std::size_t no = label_at(t, m, "no")) m = skip_spaces(t, no);
        if (m < t.size() && t[m] == U':') m = skip_spaces(t, m + 1);
        if (!digits_run(t, m)) continue;
        m += digits_run(t, m);
        if (m < t.size() && t[m] == U',') ++m;
        std::size_t n = skip_spaces(t, m);
        std::size_t r = label_at(t, n, "parsel");
        if (!r) continue;
        r = skip_spaces(t, r);
        if (const std::size_t no = label_at(t, r, "no")) r = skip_spaces(t, no);
        if (r < t.size() && t[r] == U':') r = skip_spaces(t, r + 1);
        if (!digits_run(t, r) || (r > 0 && is_digit(t[r - 1]))) continue;
        end = r + digits_run(t, r);
      }
      if (end && put(p, end, "TAPU", lower_single_blanks)) p = end - 1;
    }
  });
}

// 6. Numbers after a label; the label stays, the number is replaced.
void masker::impl::step_labelled_numbers() {
  struct kind {
    const char* category;
    std::vector<std::string_view> labels;       // one of these starts the label
    std::vector<std::string_view> follow;       // optional words after it
    std::size_t (*value)(u32v t, std::size_t p);  // end of the value at p, or 0
    bool follow_required = false;
  };
  auto bounded = [](u32v t, std::size_t end) {
    return end < t.size() && is_alnum(t[end]) ? std::size_t{0} : end;
  };
  static const auto capital = [](char32_t c) { return is_ascii_upper(c); };
  static decltype(bounded) bound = bounded;
  static const std::vector<kind> kinds = {
      {"PASAPORT", {"pasaport"}, {"numarasi", "nosu", "no"},
       [](u32v t, std::size_t p) -> std::size_t {
         std::size_t i = p, letters = 0;
         while (i < t.size() && capital(t[i]) && letters < 3) ++i, ++letters;
         if (letters < 1 || letters > 2) return 0;
         const std::size_t d = digits_run(t, i);
         return d >= 6 && d <= 9 ? bound(t, i + d) : 0;
       }},
      {"SGK_NO", {"sgk", "ssk", "bag-kur", "sigorta"}, {"sicil", "no"},
       [](u32v t, std::size_t p) -> std::size_t {
         const std::size_t d = digits_run(t, p);
         return d >= 7 && d <= 15 ? bound(t, p + d) : 0;
       }},
      {"NUFUS", {"cilt", "aile sira", "hane"}, {"no"},
       [](u32v t, std::size_t p) -> std::size_t {
         const std::size_t d = digits_run(t, p);
         return d >= 1 && d <= 6 ? bound(t, p + d) : 0;
       },
       true},
      {"SICIL", {"barosu", "baro", "sicil"}, {"sicil", "no"},
       [](u32v t, std::size_t p) -> std::size_t {
         const std::size_t d = digits_run(t, p);
         return d >= 3 && d <= 7 ? bound(t, p + d) : 0;
       }},
      {"SERI_NO", {"cuzdan seri", "seri"}, {"no"},
       [](u32v t, std::size_t p) -> std::size_t {
         if (p >= t.size() || !capital(t[p])) return 0;
         std::size_t i = p + 1;
         if (digits_run(t, i) != 2) return 0;
         i += 2;
         if (i < t.size() && capital(t[i])) ++i;
         const std::size_t d = digits_run(t, i);
         return d >= 5 && d <= 6 ? bound(t, i + d) : 0;
       }},
      {"SURUCU_BELGESI", {"surucu belgesi"}, {"no"},
       [](u32v t, std::size_t p) -> std::size_t {
         const std::size_t d = digits_run(t, p);
         return d >= 5 && d <= 8 ? bound(t, p + d) : 0;
       }},
      {"HESAP_NO", {"hesap numarasi", "hesap no"}, {},
       [](u32v t, std::size_t p) -> std::size_t {
         const std::size_t d = digits_run(t, p);
         if (d < 6 || d > 20) return 0;
         std::size_t i = p + d;
         if (i + 1 < t.size() && t[i] == U'-') {
           const std::size_t tail = digits_run(t, i + 1);
           if (tail >= 1 && tail <= 3) i += 1 + tail;
         }
         return bound(t, i);
       }},
      {"SASI_NO", {"sasi", "sase", "vin"}, {"no"},
       [](u32v t, std::size_t p) -> std::size_t {
         std::size_t i = p;
         while (i < t.size() && i - p < 17 &&
                ((is_ascii_upper(t[i]) && t[i] != U'I' && t[i] != U'O' && t[i] != U'Q') || is_digit(t[i])))
           ++i;
         return i - p == 17 ? bound(t, i) : 0;
       }},
      {"MERSIS", {"mersis"}, {"no"},
       [](u32v t, std::size_t p) -> std::size_t {
         const std::size_t d = digits_run(t, p);
         return d == 16 ? bound(t, p + d) : 0;
       }},
  };
  auto key = [](const std::string& v) { return upper_plain(v); };
  // One scan for all kinds: at each word start the kinds are tried in their order.
  // The kinds with a label of each first letter, in their order.
  static const auto kinds_by_letter = [] {
    std::array<std::vector<const kind*>, 128> table;
    for (const auto& k : kinds)
      for (char letter = 'a'; letter <= 'z'; ++letter)
        for (auto label : k.labels)
          if (label[0] == letter) {
            table[static_cast<unsigned char>(letter)].push_back(&k);
            break;
          }
    return table;
  }();
  run_pass([&] {
    for (std::size_t p = next(0, c_letter_start); p < t.size(); p = next(p + 1, c_letter_start)) {
      const char32_t c0 = canon(t[p]);
      if (c0 >= 128 || kinds_by_letter[c0].empty()) continue;
      for (const kind* kp : kinds_by_letter[c0]) {
        const kind& k = *kp;
        std::size_t end = 0;
        for (auto label : k.labels)
          if (static_cast<char32_t>(label[0]) == c0 && (end = label_at(t, p, label))) break;
        if (!end) continue;
        std::size_t i = end;
        bool followed = false;
        for (int round = 0; round < 2; ++round) {
          const std::size_t j = skip_label_separators(t, i);
          bool moved = false;
          for (auto f : k.follow) {
            if (const std::size_t e = label_at(t, j, f)) {
              i = e, moved = followed = true;
              break;
            }
          }
          if (!moved) break;
        }
        if (k.follow_required && !followed) continue;
        const std::size_t v = skip_label_separators(t, i);
        if (v == i && i < t.size() && !is_digit(t[i])) continue;
        const std::size_t value_end = k.value(t, v);
        if (!value_end || (v > 0 && is_digit(t[v - 1]))) continue;
        if (put(v, value_end, k.category, key)) {
          p = value_end - 1;
          break;
        }
      }
    }
  });
}

// 7. Place of birth, registry place, maiden name.
void masker::impl::step_places() {
  // A capitalised place name: one or more capitalised words on one line.
  auto place_at = [&](std::size_t p) -> std::size_t {
    std::size_t i = p, words = 0, end = 0;
    while (i < t.size() && is_upper(t[i]) && words < 3) {
      std::size_t j = i;
      while (j < t.size() && is_letter(t[j])) ++j;
      end = j;
      ++words;
      std::size_t k = j;
      while (k < t.size() && t[k] == U' ') ++k;
      if (k == j || k >= t.size() || !is_upper(t[k])) break;
      // Stop before a word that belongs to the sentence.
      std::size_t m = k;
      while (m < t.size() && is_letter(t[m])) ++m;
      const std::string next = text::fold(to_utf8(u32v(t).substr(k, m - k)));
      if (lists().stop_words.count(next)) break;
      i = k;
    }
    return end;
  };
  run_pass([&] {
    auto starts = cursor("d", false);
    for (std::size_t p = starts.next(0); p < t.size(); p = starts.next(p + 1)) {
      const std::size_t label = label_at(t, p, "dogum yeri");
      if (!label) continue;
      std::size_t v = skip_label_separators(t, label);
      std::size_t end = place_at(v);
      if (!end) continue;
      // "Çankaya / Ankara"
      std::size_t k = end;
      while (k < t.size() && t[k] == U' ') ++k;
      if (k < t.size() && t[k] == U'/') {
        std::size_t m = k + 1;
        while (m < t.size() && t[m] == U' ') ++m;
        if (const std::size_t second = place_at(m)) end = second;
      }
      if (put(v, end, "DOGUM_YERI", [](const std::string& s) { return text::fold(s); })) p = end - 1;
    }
  });
  // The registry place needs the words "ilçesi" and "nüfus…"; most texts have neither.
  auto starts_word = [&](std::size_t p, std::u32string_view needle) {
    if (p + needle.size() > t.size()) return false;
    for (std::size_t k = 0; k < needle.size(); ++k)
      if (canon(t[p + k]) != needle[k]) return false;
    return true;
  };
  bool district = false, registry = false;
  for (std::size_t p : starts_of('i'))
    if ((district = starts_word(p, U"ilcesi"))) break;
  if (district)
    for (std::size_t p : starts_of('n'))
      if ((registry = starts_word(p, U"nufus"))) break;
  if (district && registry) run_pass([&] {
    tokenize(t, cls, words);
    for (std::size_t i = 0; i + 3 < words.size(); ++i) {
      const word& a = words[i];
      if (!a.capital || a.has_digit || folded(t, words[i + 1]) != "ili" || !words[i + 2].capital ||
          folded(t, words[i + 3]) != "ilcesi")
        continue;
      if (a.next != gap::space || words[i + 1].next != gap::space || words[i + 2].next != gap::space)
        continue;
      std::size_t last = i + 3;
      if (last + 2 < words.size() && words[last].next == gap::space && words[last + 1].capital &&
          words[last + 1].next == gap::space) {
        const std::string kind = folded(t, words[last + 2]);
        if (kind == "koyu" || kind == "mahallesi") last += 2;
      }
      if (last + 1 >= words.size() || words[last].next != gap::space) continue;
      if (folded(t, words[last + 1]).rfind("nufus", 0) != 0) continue;
      if (put(a.b, words[last].e, "NUFUS_YERI", [](const std::string& s) { return text::fold(s); }))
        i = last;
    }
  });
  run_pass([&] {
    auto starts = cursor("k", false);
    for (std::size_t p = starts.next(0); p < t.size(); p = starts.next(p + 1)) {
      const std::size_t label = label_at(t, p, "kizlik soyadi");
      if (!label) continue;
      const std::size_t v = skip_label_separators(t, label);
      if (v >= t.size() || !is_upper(t[v])) continue;
      std::size_t end = v;
      while (end < t.size() && is_letter(t[end])) ++end;
      if (end - v < 2 || !free_span(v, end)) continue;
      const std::string value = to_utf8(u32v(t).substr(v, end - v));
      const std::string key = "KISI|" + text::fold(value);
      if (excluded("KISI")) continue;
      add_pattern(1, text::decode_utf8(value), key, false);
      if (put_placeholder(v, end, placeholder_for("KISI", value, key))) p = end - 1;
    }
  });
}

// 8. Card numbers that pass the Luhn check.
void masker::impl::step_cards() {
  run_pass([&] {
    for (std::size_t p = next(0, c_digit_start); p + 16 <= t.size(); p = next(p + 1, c_digit_start)) {
      std::size_t i = p;
      std::string digits;
      bool ok = true;
      for (int group = 0; group < 4 && ok; ++group) {
        if (group > 0 && i < t.size() && (t[i] == U' ' || t[i] == U'-')) ++i;
        if (digits_run(t, i) < 4 || (group < 3 && digits_run(t, i) != 4)) ok = false;
        for (int k = 0; ok && k < 4; ++k) digits += static_cast<char>(t[i++]);
      }
      if (!ok || (i < t.size() && is_digit(t[i])) || !luhn_valid(digits)) continue;
      if (put(p, i, "KART_NO", digits_only)) p = i - 1;
    }
  });
}

// 9. IPv4 addresses with at least one part of two or more digits.
void masker::impl::step_ip() {
  run_pass([&] {
    for (std::size_t p = next(0, c_digit_start); p < t.size(); p = next(p + 1, c_digit_start)) {
      if (p > 0 && (is_alnum(t[p - 1]) || t[p - 1] == U'.')) continue;
      std::size_t i = p;
      bool ok = true, long_part = false;
      for (int part = 0; part < 4 && ok; ++part) {
        if (part > 0) {
          if (i >= t.size() || t[i] != U'.') { ok = false; break; }
          ++i;
        }
        const std::size_t d = digits_run(t, i);
        if (d < 1 || d > 3) { ok = false; break; }
        int v = 0;
        for (std::size_t k = 0; k < d; ++k) v = v * 10 + static_cast<int>(t[i + k] - U'0');
        if (v > 255) ok = false;
        if (d >= 2) long_part = true;
        i += d;
      }
      if (!ok || !long_part) continue;
      if (i < t.size() && (is_alnum(t[i]) || (t[i] == U'.' && i + 1 < t.size() && is_digit(t[i + 1])))) continue;
      if (put(p, i, "IP", [](const std::string& s) { return s; })) p = i - 1;
    }
  });
}

// 10. Turkish IBANs that pass the modulo-97 check.
void masker::impl::step_iban() {
  auto word_char = [](char32_t c) { return is_ascii_upper(c) || (c >= U'a' && c <= U'z') || is_digit(c) || c == U'_'; };
  run_pass([&] {
    for (std::size_t p = next(0, c_ascii_upper); p + 26 <= t.size(); p = next(p + 1, c_ascii_upper)) {
      if (t[p] != U'T' || t[p + 1] != U'R' || (p > 0 && word_char(t[p - 1]))) continue;
      std::size_t i = p + 2;
      if (digits_run(t, i) < 2) continue;
      i += 2;
      bool ok = true;
      for (int group = 0; group < 6 && ok; ++group) {
        if (i < t.size() && is_space(t[i])) ++i;
        const std::size_t want = group == 5 ? 2 : 4;
        for (std::size_t k = 0; k < want; ++k)
          if (i + k >= t.size() || !is_digit(t[i + k])) ok = false;
        i += want;
      }
      if (!ok || (i < t.size() && word_char(t[i]))) continue;
      const std::string candidate = to_utf8(u32v(t).substr(p, i - p));
      if (!valid_iban(candidate)) continue;
      if (put(p, i, "IBAN", upper_plain)) p = i - 1;
    }
  });
}

// 11. Telephone numbers.
void masker::impl::step_phones() {
  auto sep = [](char32_t c) { return c == U' ' || c == U'-' || c == U'.' || c == U'\t'; };
  auto key = [](const std::string& v) {
    std::string d = digits_only(v);
    if (d.rfind("0090", 0) == 0) d = d.substr(4);
    else if (d.rfind("90", 0) == 0 && d.size() > 10) d = d.substr(2);
    if (!d.empty() && d[0] == '0') d = d.substr(1);
    return d;
  };
  // Digits in groups of the given sizes with optional (or required) single separators.
  auto groups = [&](std::size_t i, std::initializer_list<std::size_t> sizes, bool required) -> std::size_t {
    bool first = true;
    for (std::size_t size : sizes) {
      if (!first) {
        if (i < t.size() && sep(t[i])) ++i;
        else if (required) return 0;
      }
      first = false;
      for (std::size_t k = 0; k < size; ++k)
        if (i + k >= t.size() || !is_digit(t[i + k])) return 0;
      i += size;
    }
    return i;
  };
  run_pass([&] {
    for (std::size_t p = next(0, c_digit_start | c_mark); p < t.size(); p = next(p + 1, c_digit_start | c_mark)) {
      const char32_t c = t[p];
      if (!is_digit(c) && c != U'+') continue;
      if (p > 0 && (is_digit(t[p - 1]) || t[p - 1] == U'+')) continue;
      std::size_t end = 0;
      // With a trunk or country prefix.
      std::size_t i = 0;
      if (c == U'+' && p + 2 < t.size() && t[p + 1] == U'9' && t[p + 2] == U'0') i = p + 3;
      else if (t.compare(p, 4, U"0090") == 0) i = p + 4;
      else if (c == U'0') i = p + 1;
      if (i) {
        if (i < t.size() && sep(t[i])) ++i;
        bool paren = false;
        if (i < t.size() && t[i] == U'(') ++i, paren = true;
        if (i + 3 <= t.size() && t[i] >= U'2' && t[i] <= U'5' && is_digit(t[i + 1]) && is_digit(t[i + 2])) {
          std::size_t j = i + 3;
          if (paren) {
            if (j < t.size() && t[j] == U')') ++j;
            else j = 0;
          }
          if (j) {
            if (j < t.size() && sep(t[j])) ++j;
            end = groups(j, {3, 2, 2}, false);
          }
        }
      }
      // "(0216) 555 12 34": the parenthesis opens before the trunk code.
      std::size_t begin = p;
      if (!end && c == U'0' && p > 0 && t[p - 1] == U'(' && p + 4 < t.size() && t[p + 1] >= U'2' &&
          t[p + 1] <= U'5' && is_digit(t[p + 2]) && is_digit(t[p + 3]) && t[p + 4] == U')') {
        std::size_t j = p + 5;
        if (j < t.size() && sep(t[j])) ++j;
        if ((end = groups(j, {3, 2, 2}, false))) begin = p - 1;
      }
      if (!end && c == U'5') {
        end = groups(p, {3, 3, 2, 2}, true);
        if (!end) end = groups(p, {3, 3, 4}, true);
        if (!end && digits_run(t, p) == 10) end = p + 10;
      }
      if (!end || (end < t.size() && is_digit(t[end]))) continue;
      if (put(begin, end, "TELEFON", key)) p = end - 1;
    }
  });
}

// 12. Identity numbers: after a label as they are, standing alone only when they pass the check.
void masker::impl::step_identity() {
  auto same = [](const std::string& s) { return s; };
  run_pass([&] {
    std::size_t labelled_until = 0;  // a label seen, its number may start before this position
    auto starts = cursor("ykt", true);
    for (std::size_t p = starts.next(0); p < t.size(); p = starts.next(p + 1)) {
      const char32_t c = t[p];
      const char32_t c0 = canon(c);
      if ((c0 == U'y' || c0 == U'k' || c0 == U't') && (p == 0 || !is_letter(t[p - 1]))) {
        static constexpr std::string_view labels[] = {"yabanci kimlik", "kimlik numarasi", "kimlik no", "kimlik",
                                                      "tckn", "ykn", "t.c.", "t.c", "tc"};
        std::size_t end = 0;
        for (std::string_view label : labels) {
          if ((end = label_at(t, p, label))) break;
        }
        if (end) {
          // Further label words and separators: "T.C. Kimlik No: ".
          std::size_t i = end;
          for (int round = 0; round < 4; ++round) {
            const std::size_t j = skip_label_separators(t, i);
            static constexpr std::string_view words[] = {"kimlik", "numarasi", "nosu", "no"};
            std::size_t e = 0;
            for (std::string_view w : words)
              if ((e = label_at(t, j, w))) break;
            if (!e) {
              i = j;
              break;
            }
            i = e;
          }
          i = skip_label_separators(t, i);
          if (i < t.size() && is_digit(t[i])) labelled_until = i + 1;
          p = (i > p ? i : p + 1) - 1;
          continue;
        }
      }
      if (!is_digit(c) || (p > 0 && is_digit(t[p - 1]))) continue;
      const std::size_t d = digits_run(t, p);
      if (d != 11) {
        p += d - 1;
        continue;
      }
      const std::string digits = to_utf8(u32v(t).substr(p, 11));
      const bool labelled = p < labelled_until;
      if (labelled || valid_identity_number(digits)) put(p, p + 11, "TCKN", same);
      p += 10;
    }
  });
}

// 13. Tax numbers.
void masker::impl::step_tax() {
  auto same = [](const std::string& s) { return s; };
  run_pass([&] {
    std::size_t labelled_until = 0;
    auto starts = cursor("v", true);
    for (std::size_t p = starts.next(0); p < t.size(); p = starts.next(p + 1)) {
      const char32_t c = t[p];
      if (canon(c) == U'v' && (p == 0 || !is_letter(t[p - 1]))) {
        static constexpr std::string_view labels[] = {"vergi kimlik numarasi", "vergi kimlik no", "vergi numarasi",
                                                      "vergi no", "vkn"};
        std::size_t end = 0;
        for (std::string_view label : labels)
          if ((end = label_at(t, p, label))) break;
        if (end) {
          const std::size_t i = skip_label_separators(t, end);
          if (i < t.size() && is_digit(t[i])) labelled_until = i + 1;
          p = (i > p ? i : p + 1) - 1;
          continue;
        }
      }
      if (!is_digit(c) || (p > 0 && is_digit(t[p - 1]))) continue;
      const std::size_t d = digits_run(t, p);
      bool take = false;
      if (p < labelled_until && (d == 10 || d == 11)) {
        take = true;
      } else if (d == 10) {
        const std::string digits = to_utf8(u32v(t).substr(p, 10));
        if (valid_tax_number(digits)) {
          const std::size_t from = p >= 40 ? p - 40 : 0;
          const std::string before = lower_plain(to_utf8(u32v(t).substr(from, p - from)));
          take = before.find("vergi") != std::string::npos || before.find("vkn") != std::string::npos ||
                 before.find("v.k.n") != std::string::npos;
        }
      }
      if (take) put(p, p + d, "VERGI_NO", same);
      p += d - 1;
    }
  });
}

// 14. Number plates; court abbreviations between a number and a year are not plates.
void masker::impl::step_plates() {
  static const std::unordered_set<std::string> courts = {"HD", "CD", "HGK", "CGK", "BAM", "D",
                                                         "E",  "K",  "KD",  "AD",  "IBK"};
  run_pass([&] {
    for (std::size_t p = next(0, c_digit_start); p + 4 < t.size(); p = next(p + 1, c_digit_start)) {
      if (p > 0 && (is_alnum(t[p - 1]) || t[p - 1] == U'_' || t[p - 1] == U'['))
        continue;
      if (digits_run(t, p) != 2) continue;
      const int province = static_cast<int>((t[p] - U'0') * 10 + (t[p + 1] - U'0'));
      if (province < 1 || province > 81) continue;
      std::size_t i = p + 2;
      if (i < t.size() && t[i] == U' ') ++i;
      const std::size_t letters_at = i;
      while (i < t.size() && is_ascii_upper(t[i]) && i - letters_at < 4) ++i;
      const std::size_t letters = i - letters_at;
      if (letters < 1 || letters > 3) continue;
      if (i < t.size() && is_letter(t[i])) continue;
      const std::string code = to_utf8(u32v(t).substr(letters_at, letters));
      if (courts.count(code)) continue;
      if (i < t.size() && t[i] == U' ') ++i;
      const std::size_t d = digits_run(t, i);
      if (d < 2 || d > 5) continue;
      const std::size_t end = i + d;
      if (end < t.size() && (is_alnum(t[end]) || t[end] == U'_')) continue;
      if (end + 1 < t.size() && (t[end] == U':' || t[end] == U'.' || t[end] == U'/') && is_digit(t[end + 1]))
        continue;
      const std::string joined = to_utf8(u32v(t).substr(p, 2)) + code + to_utf8(u32v(t).substr(i, d));
      if (put(p, end, "PLAKA", [&](const std::string&) { return joined; })) p = end - 1;
    }
  });
}

// 15. UUIDs (ETTN) and e-invoice numbers.
void masker::impl::step_uuid_invoice() {
  auto hex = [](char32_t c) { return is_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); };
  run_pass([&] {
    auto starts = cursor("abcdef", true);
    for (std::size_t p = starts.next(0); p + 36 <= t.size(); p = starts.next(p + 1)) {
      if (t[p + 8] != U'-' || !hex(t[p]) || (p > 0 && is_alnum(t[p - 1]))) continue;
      bool ok = true;
      std::size_t i = p;
      for (std::size_t size : {8, 4, 4, 4, 12}) {
        if (i != p) {
          if (t[i] != U'-') { ok = false; break; }
          ++i;
        }
        for (std::size_t k = 0; k < size && ok; ++k)
          if (i + k >= t.size() || !hex(t[i + k])) ok = false;
        if (!ok) break;
        i += size;
      }
      if (!ok || (i < t.size() && is_alnum(t[i]))) continue;
      if (put(p, i, "ETTN", lower_plain)) p = i - 1;
    }
  });
  run_pass([&] {
    for (std::size_t p = next(0, c_letter_start); p + 16 <= t.size(); p = next(p + 1, c_letter_start)) {
      if (!is_ascii_upper(t[p]) || (p > 0 && is_alnum(t[p - 1]))) continue;
      if (!is_ascii_upper(t[p + 1]) || !is_ascii_upper(t[p + 2]) || t[p + 3] != U'2' || t[p + 4] != U'0') continue;
      if (digits_run(t, p + 3) != 13) continue;
      if (p + 16 < t.size() && is_alnum(t[p + 16])) continue;
      if (put(p, p + 16, "FATURA_NO", upper_plain)) p += 15;
    }
  });
}

// 16. Case numbers "yyyy/n".
void masker::impl::step_case_numbers() {
  if (excluded("DOSYA_NO")) return;
  run_pass([&] {
    for (std::size_t p = next(0, c_digit_start); p + 6 <= t.size(); p = next(p + 1, c_digit_start)) {
      if (t[p] != U'1' && t[p] != U'2') continue;
      if (p > 0 && (is_digit(t[p - 1]) || t[p - 1] == U'/' || (t[p - 1] == U'.' && p > 1 && is_digit(t[p - 2]))))
        continue;
      if (!((t[p] == U'1' && t[p + 1] == U'9') || (t[p] == U'2' && t[p + 1] == U'0'))) continue;
      if (digits_run(t, p) != 4) continue;
      std::size_t i = p + 4;
      while (i < t.size() && t[i] == U' ') ++i;
      if (i >= t.size() || t[i] != U'/') continue;
      i = skip_spaces(t, i + 1);
      const std::size_t d = digits_run(t, i);
      if (d < 1 || d > 7) continue;
      const std::size_t end = i + d;
      if (end + 1 < t.size() && (t[end] == U'/' || t[end] == U'.') && is_digit(t[end + 1])) continue;
      if (end < t.size() && is_digit(t[end])) continue;
      if (put(p, end, "DOSYA_NO", without_spaces)) p = end - 1;
    }
  });
}

// 17. References after a label: "fatura no", "sipariş numarası", "işlem id" …
void masker::impl::step_references() {
  static const std::vector<std::string_view> labels = {
      "fatura", "irsaliye", "siparis", "teslimat", "referans", "musteri", "police",
      "sevk",   "takip",    "kayit",   "basvuru",  "sozlesme", "abone",  "tesisat",
      "sayac",  "kontrat",  "talep",   "islem",    "dekont",   "makbuz", "belge"};
  static const std::vector<std::string_view> follow = {"numarasi", "nosu", "no", "kodu", "id", "nr"};
  // The labels by first letter, each list in the order above.
  static const auto by_letter = [] {
    std::array<std::vector<std::string_view>, 128> table;
    for (auto label : labels) table[static_cast<unsigned char>(label[0])].push_back(label);
    return table;
  }();
  run_pass([&] {
    for (std::size_t p = next(0, c_letter_start); p < t.size(); p = next(p + 1, c_letter_start)) {
      const char32_t c0 = canon(t[p]);
      if (c0 >= 128 || by_letter[c0].empty()) continue;
      std::size_t end = 0;
      std::string_view matched;
      for (auto label : by_letter[c0]) {
        // The label may carry an ending: "sözleşmenin no" is not the form, "Sipariş No" is.
        if ((end = label_at(t, p, label))) {
          matched = label;
          break;
        }
      }
      if (!end) continue;
      std::size_t i = skip_spaces(t, end);
      std::size_t after = 0;
      for (auto f : follow)
        if ((after = label_at(t, i, f))) break;
      if (!after) continue;
      std::size_t v = after;
      while (v < t.size() && v - after < 4 && (is_space(t[v]) || t[v] == U':' || t[v] == U'.' || t[v] == U'#')) ++v;
      if (v >= t.size() || !is_alnum(t[v])) continue;
      std::size_t e = v;
      while (e < t.size() && !is_space(t[e]) && t[e] != U',' && t[e] != U';' && t[e] != U'(' &&
             t[e] != U')' && t[e] != U'"')
        ++e;
      while (e > v && (t[e - 1] == U'.' || t[e - 1] == U':' || t[e - 1] == U'-')) --e;
      if (e - v < 4 || e - v > 41) continue;
      if (u32v(t).substr(v, e - v).find(U'[') != u32v::npos) continue;
      const std::string category = matched == "fatura" ? "FATURA_NO" : "REFERANS_NO";
      if (put(v, e, category, upper_plain)) p = e - 1;
    }
  });
}

// 19. Long numbers.
void masker::impl::step_long_numbers() {
  auto blocks = [](char32_t c) {
    return is_digit(c) || c == U'.' || c == U',' || c == U'/' || c == U'-' || c == U':';
  };
  run_pass([&] {
    for (std::size_t p = next(0, c_digit_start); p < t.size(); p = next(p + 1, c_digit_start)) {
      const std::size_t d = digits_run(t, p);
      const std::size_t end = p + d;
      const bool touching = (p > 0 && blocks(t[p - 1])) || (end < t.size() && blocks(t[end]));
      if (d >= 9 && d <= 20 && !touching) put(p, end, "NUMARA", digits_only);
      p = end - 1;
    }
  });
}

// 20. Codes that mix capitals and digits.
void masker::impl::step_codes() {
  auto code_char = [](char32_t c) { return is_ascii_upper(c) || is_digit(c) || c == U'-'; };
  run_pass([&] {
    for (std::size_t p = next(0, c_digit | c_ascii_upper | c_mark); p < t.size();
         p = next(p + 1, c_digit | c_ascii_upper | c_mark)) {
      if (!code_char(t[p])) continue;
      std::size_t end = p;
      while (end < t.size() && code_char(t[end])) ++end;
      const bool before = p > 0 && (is_alnum(t[p - 1]) || t[p - 1] == U'_' || t[p - 1] == U'[');
      const bool after = end < t.size() && (is_alnum(t[end]) || t[end] == U'_' || t[end] == U'[');
      bool letter = false, digit = false;
      for (std::size_t k = p; k < end; ++k) letter |= is_ascii_upper(t[k]), digit |= is_digit(t[k]);
      if (!before && !after && letter && digit && end - p >= 8 && end - p <= 32) put(p, end, "REFERANS_NO", upper_plain);
      p = end - 1;
    }
  });
}

}  // namespace doravek::masking

namespace doravek::masking {

// 18. Addresses: around a street word, after "adres:", before "adresinde".
void masker::impl::step_addresses() {
  for (auto finder : {&street_addresses, &labelled_addresses, &addresses_before_word}) {
    run_pass([&] {
      for (const auto& [b, e] : finder(t, cls)) put(b, e, "ADRES", lower_single_blanks);
    });
  }
}

}  // namespace doravek::masking
