#include "names.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <unordered_set>

#include "doravek/text/utf.hpp"

namespace doravek::masking::detail {
namespace {

struct role {
  std::string_view stem;
  const char* category;
  bool whole = false;  // the word is exactly the stem, not the stem followed by any letters
};
// Role words that introduce names, folded; each may be followed by any letters unless `whole`. Next
// to the parties of a case: the client, the complainant, the deceased whose estate is at issue, and
// the relatives a petition names a person by ("eşi", "annesi", "oğlu" …), with their case endings.
// "Eşi" and "kızı" are listed form by form: followed by any letters they would be "eşit", "kızıl".
constexpr role roles[] = {
    {"davac", "DAVACI"},    {"alacakl", "DAVACI"},  {"basvuran", "DAVACI"}, {"musteki", "DAVACI"},
    {"katilan", "DAVACI"},  {"sikayetc", "DAVACI"}, {"daval", "DAVALI"},    {"borclu", "DAVALI"},
    {"kirac", "DAVALI"},    {"mudahil", "DAVALI"},  {"kefil", "DAVALI"},    {"sanik", "SANIK"},
    {"sanig", "SANIK"},     {"supheli", "SANIK"},   {"hukumlu", "SANIK"},   {"magdur", "MAGDUR"},
    {"tanik", "TANIK"},     {"tanig", "TANIK"},     {"bilirkisi", "BILIRKISI"}, {"hakim", "HAKIM"},
    {"savc", "SAVCI"},      {"avukat", "AVUKAT"},   {"vekil", "AVUKAT"},    {"mudafi", "AVUKAT"},
    {"mirasc", "KISI"},     {"vasi", "KISI"},       {"velisi", "KISI"},     {"kayyim", "KISI"},
    {"muvekkil", "MUVEKKIL"}, {"muris", "KISI"},    {"muteveffa", "KISI"},  {"annes", "KISI"},
    {"annem", "KISI"},      {"babas", "KISI"},      {"babam", "KISI"},      {"kardes", "KISI"},
    {"oglu", "KISI"},       {"esi", "KISI", true},  {"esim", "KISI", true}, {"esinin", "KISI", true},
    {"esimin", "KISI", true}, {"esine", "KISI", true}, {"esime", "KISI", true}, {"esini", "KISI", true},
    {"esimi", "KISI", true}, {"esiyle", "KISI", true}, {"esimle", "KISI", true}, {"kizi", "KISI", true},
    {"kizim", "KISI", true}, {"kizinin", "KISI", true}, {"kizimin", "KISI", true}, {"kizina", "KISI", true},
    {"kizima", "KISI", true}, {"kizini", "KISI", true}, {"kizimi", "KISI", true}, {"kiziyla", "KISI", true},
    {"kizimla", "KISI", true},
};

// Whether t[b, e) read folded starts with (or, `whole`, is) the ASCII `stem`.
bool reads(u32v t, std::size_t b, std::size_t e, std::string_view stem, bool whole) {
  if (e - b < stem.size() || (whole && e - b != stem.size())) return false;
  for (std::size_t k = 0; k < stem.size(); ++k)
    if (canon(t[b + k]) != static_cast<char32_t>(static_cast<unsigned char>(stem[k]))) return false;
  return true;
}

// The role words by first letter, in their order.
const std::array<std::vector<const role*>, 128>& roles_by_letter() {
  static const std::array<std::vector<const role*>, 128> table = [] {
    std::array<std::vector<const role*>, 128> out;
    for (const auto& r : roles) out[static_cast<unsigned char>(r.stem[0])].push_back(&r);
    return out;
  }();
  return table;
}

// The role one word names on its own (not "av." or the two-word roles), or null.
const char* role_of_word(u32v t, std::size_t b, std::size_t e) {
  if (e - b < 2) return nullptr;
  const char32_t c0 = canon(t[b]);
  if (c0 >= 128) return nullptr;
  for (const role* r : roles_by_letter()[c0])
    if (reads(t, b, e, r->stem, r->whole)) return r->category;
  return nullptr;
}

// Abbreviations of courts, chambers and statutes, in capitals: "Yargıtay HGK", "Danıştay İDDK",
// "İstanbul BAM 9. HD", "TBK" are never a surname written in capitals.
bool court_or_statute_abbreviation(const std::string& capitals) {
  static const std::unordered_set<std::string> abbreviations = {
      "HD",  "CD",   "HGK",  "CGK",  "İBK",  "YİBK", "İBGK", "BGK", "İDDK", "VDDK", "İDD", "VDD",
      "DD",  "BAM",  "BİM",  "AYM",  "AİHM", "AİHS", "HMK",  "TBK", "TMK",  "TCK",  "CMK", "İİK",
      "TTK", "İYUK", "HUMK", "KVKK", "HSK",  "HSYK", "TBMM", "UYAP", "YHGK", "YCGK", "DGK", "İDK"};
  return abbreviations.count(capitals) > 0;
}

// Words of trade names, folded: "Seçkin Gıda", "Yıldız Tekstil" name a firm, not a person.
bool trade_word(std::string_view folded) {
  static const std::unordered_set<std::string_view> words = {
      "gida",     "tekstil",  "insaat",   "nakliyat", "enerji",   "turizm",    "otomotiv", "lojistik",
      "yapi",     "tarim",    "sanayi",   "ticaret",  "elektrik", "elektronik", "mobilya", "medikal",
      "kimya",    "madencilik", "petrol", "sigorta",  "yatirim",  "holding",   "grup",     "market",
      "ilac",     "plastik",  "metal",    "makine",   "bilisim",  "yazilim",   "danismanlik", "emlak",
      "gayrimenkul", "tasimacilik", "kargo", "matbaa", "reklam",  "taahhut",   "pazarlama", "kagit",
      "ambalaj",  "hirdavat", "beton"};
  return words.count(folded) > 0;
}

// Case and possessive endings a noun takes and a surname standing for itself does not
// ("Yetkilisi", "Şirketinin", "Kabulüne").
bool noun_ending(std::string_view f) {
  static constexpr std::string_view endings[] = {"si",  "su",  "nin", "nun", "ine", "una", "ina", "une",
                                                 "nda", "nde", "dan", "den", "tan", "ten", "lari", "leri"};
  for (std::string_view e : endings)
    if (f.size() > e.size() + 2 && f.substr(f.size() - e.size()) == e) return true;
  // A possessive after a consonant ("Yönetimi", "Başkanı", "Müdürü"), but not the surname endings
  // "-lı", "-cı", "-oğlu" ("Çınarlı", "Yazıcı", "Köseoğlu").
  if (f.size() < 3) return false;
  const char last = f.back(), before = f[f.size() - 2];
  const bool vowel_before = std::string_view("aeiou").find(before) != std::string_view::npos;
  return (last == 'i' || last == 'u') && !vowel_before && before != 'l' && before != 'c' &&
         !(f.size() > 4 && f.substr(f.size() - 4) == "oglu");
}

// A bit per hash of a folded word, for each list the rules ask about nearly every word: a clear
// bit says "not in the list" without folding the word or touching the hash set.
constexpr std::uint64_t word_hash_seed = 1469598103934665603ULL;
inline std::uint64_t word_hash_step(std::uint64_t h, char32_t c) { return (h ^ c) * 1099511628211ULL; }
constexpr std::size_t filter_bits = 1u << 18;

struct word_filter {
  std::vector<std::uint64_t> bits = std::vector<std::uint64_t>(filter_bits / 64);
  // The words as the list holds them, folded or (institution names) in capitals.
  explicit word_filter(const std::unordered_set<std::string>& words) {
    for (const auto& w : words) {
      std::uint64_t h = word_hash_seed;
      for (char32_t c : text::decode_utf8(w)) h = word_hash_step(h, canon(c));
      set(h);
    }
  }
  void set(std::uint64_t h) { bits[(h >> 6) % (filter_bits / 64)] |= std::uint64_t{1} << (h & 63); }
  bool may_hold(std::uint64_t h) const { return (bits[(h >> 6) % (filter_bits / 64)] >> (h & 63)) & 1; }
};

struct word_filters {
  word_filter first_names, surnames, ordinary, pair_blockers, stop_words, institutions;
};
const word_filters& filters() {
  static const word_filters instance{word_filter(lists().first_names), word_filter(lists().surnames),
                                     word_filter(lists().ordinary), word_filter(lists().pair_blockers),
                                     word_filter(lists().stop_words), word_filter(lists().institutions)};
  return instance;
}

struct context {
  u32v t;
  const std::vector<word>& w;
  const word_lists& l = lists();
  const word_filters& filter = filters();
  // Words are folded on first use: most words of a text are never looked up.
  mutable std::vector<int> f_at;        // index into f, or -1 before the word is first folded
  mutable std::deque<std::string> f;

  std::vector<const char*> roles_of;  // the role each word names, or null

  context(u32v text, const std::vector<word>& words) : t(text), w(words), f_at(words.size(), -1) {
    roles_of.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) roles_of[i] = find_role(i);
  }

  const std::string& fw(std::size_t i) const {
    if (f_at[i] < 0) {
      f_at[i] = static_cast<int>(f.size());
      f.push_back(folded(t, w[i]));
    }
    return f[static_cast<std::size_t>(f_at[i])];
  }

  // Whether word i, folded, starts with (or is) the ASCII `stem`; compared letter by letter.
  bool starts(std::size_t i, std::string_view stem) const {
    const word& x = w[i];
    if (x.e - x.b < stem.size()) return false;
    for (std::size_t k = 0; k < stem.size(); ++k)
      if (canon(t[x.b + k]) != static_cast<char32_t>(static_cast<unsigned char>(stem[k]))) return false;
    return true;
  }
  bool is(std::size_t i, std::string_view s) const { return w[i].e - w[i].b == s.size() && starts(i, s); }

  // The role of word i, and the last word it takes ("kiraya veren" takes two).
  const char* role_at(std::size_t i, std::size_t* last = nullptr) const {
    if (last) *last = i;
    const char* r = roles_of[i];
    if (r && last && (is(i, "kiraya") || is(i, "hesap"))) *last = i + 1;
    return r;
  }

  const char* find_role(std::size_t i) const {
    const word& x = w[i];
    if (x.e - x.b < 2 || x.has_digit) return nullptr;
    // Every role word (and "av.", "kiraya veren", "hesap sahibi") is told apart by its first two
    // letters already.
    static const auto starts_of_roles = [] {
      std::array<std::array<bool, 26>, 26> table{};
      auto mark = [&](std::string_view stem) { table[stem[0] - 'a'][stem[1] - 'a'] = true; };
      for (const auto& r : roles) mark(r.stem);
      mark("av");
      mark("kiraya");
      mark("hesap");
      return table;
    }();
    const char32_t c0 = canon(t[x.b]), c1 = canon(t[x.b + 1]);
    if (c0 < U'a' || c0 > U'z' || c1 < U'a' || c1 > U'z' || !starts_of_roles[c0 - U'a'][c1 - U'a']) return nullptr;
    if (x.dot && is(i, "av")) return "AVUKAT";
    if (is(i, "kiraya") && i + 1 < w.size() && x.next == gap::space && starts(i + 1, "veren")) return "DAVACI";
    if (is(i, "hesap") && i + 1 < w.size() && x.next == gap::space && starts(i + 1, "sahib")) return "KISI";
    return role_of_word(t, x.b, x.e);
  }
  // The folded word's hash as the filters take it, made while the text was split into words.
  std::uint64_t hash(std::size_t i) const { return w[i].hash; }
  bool in(const word_filter& f, const std::unordered_set<std::string>& set, std::size_t i) const {
    return f.may_hold(hash(i)) && set.count(fw(i)) > 0;
  }
  bool stop(std::size_t i) const { return in(filter.stop_words, l.stop_words, i); }
  bool ordinary(std::size_t i) const { return in(filter.ordinary, l.ordinary, i); }
  bool first_name(std::size_t i) const { return in(filter.first_names, l.first_names, i); }
  bool surname(std::size_t i) const { return in(filter.surnames, l.surnames, i); }
  bool blocked(std::size_t i) const { return ordinary(i) || in(filter.pair_blockers, l.pair_blockers, i); }
  std::string capitals(std::size_t i) const {
    std::string out;
    for (std::size_t k = w[i].b; k < w[i].e; ++k) text::append_utf8(out, text::upper_tr(t[k]));
    return out;
  }
  bool institution(std::size_t i) const {
    if (w[i].all_caps && w[i].letters <= 4 && court_or_statute_abbreviation(capitals(i))) return true;
    if (!filter.institutions.may_hold(hash(i))) return false;
    const std::string c = capitals(i);
    return l.institutions.count(c) > 0 && l.large_cities.count(c) == 0;
  }
  bool pair(std::size_t a, std::size_t b) const { return first_name(a) && surname(b); }
  bool case_ending(std::size_t i) const {
    u32 s;
    for (std::size_t k = w[i].b; k < w[i].e; ++k) s += text::lower_tr(t[k]);
    auto ends = [&](u32v suffix) { return s.size() > suffix.size() && u32v(s).substr(s.size() - suffix.size()) == suffix; };
    static const u32v endings[] = {
        U"dan", U"den", U"tan", U"ten", U"nda", U"nde", U"ndan", U"nden", U"nın", U"nin", U"nun", U"nün",
        U"ların", U"ları", U"lerin", U"leri", U"lar", U"ler", U"ya", U"ye", U"yla", U"yle", U"ına", U"ine",
        U"ına", U"sının", U"sinin", U"ını", U"ini", U"unu", U"ünü", U"nca", U"nce", U"ncı", U"nci"};
    for (u32v e : endings)
      if (ends(e)) return true;
    return false;
  }
  // Words i..j joined by blanks only (a period after a word allowed when `dots`).
  bool joined(std::size_t i, bool dots) const {
    return w[i].next == gap::space || (dots && w[i].next == gap::dot_space);
  }
};

void add(std::vector<name_span>& out, const context& c, std::size_t first, std::size_t last,
         const char* category) {
  out.push_back({c.w[first].b, c.w[last].e, category});
}

// The words of one name, at most five, as indexes into the text's words.
struct name_words {
  std::array<std::size_t, 5> at{};
  std::size_t n = 0;
  std::size_t size() const { return n; }
  bool empty() const { return n == 0; }
  std::size_t front() const { return at[0]; }
  std::size_t back() const { return at[n - 1]; }
  std::size_t operator[](std::size_t k) const { return at[k]; }
  void push_back(std::size_t i) { at[n++] = i; }
  void pop_back() { --n; }
  void pop_front() { std::copy(at.begin() + 1, at.begin() + static_cast<std::ptrdiff_t>(n), at.begin()), --n; }
  void resize(std::size_t k) { n = k; }
  const std::size_t* begin() const { return at.data(); }
  const std::size_t* end() const { return at.data() + n; }
};

// Whether a word after a given name that is also an everyday word can be a surname: no everyday,
// legal, institution or trade word, and none of a noun's endings.
bool surname_shaped(const context& c, std::size_t i) {
  const word& x = c.w[i];
  if (!x.title || x.has_digit || x.letters < 3 || c.stop(i) || c.ordinary(i) || c.role_at(i) || c.institution(i))
    return false;
  return !noun_ending(c.fw(i)) && !trade_word(c.fw(i));
}

// Rule 1's treatment of one name's words: skip leading and trailing non-name words, cut, check.
void rule1_name(const context& c, name_words ws, const char* category, std::vector<name_span>& out) {
  // A given name that is also an everyday word ("Saadet", "Ezgi") is skipped with the words that
  // are no names ("Davalı Şirket"), but taken back when a surname-shaped word follows it alone.
  std::size_t everyday = SIZE_MAX;
  while (!ws.empty()) {
    const std::size_t i = ws.front();
    const char* r = c.role_at(i);
    if (!(c.stop(i) || r || c.ordinary(i))) break;
    if (r) category = r;
    everyday = !r && !c.stop(i) && c.w[i].title && c.w[i].next == gap::space ? i : SIZE_MAX;
    ws.pop_front();
  }
  bool everyday_given_name = false;
  if (ws.size() == 1 && everyday + 1 == ws.front() && surname_shaped(c, ws.front())) {
    ws.resize(0);
    ws.push_back(everyday);
    ws.push_back(everyday + 1);
    everyday_given_name = true;
  }
  while (ws.size() >= 2) {
    const std::size_t i = ws.back();
    if (!(c.stop(i) || c.role_at(i) || c.ordinary(i))) break;
    if (c.pair(ws[ws.size() - 2], i)) break;
    ws.pop_back();
  }
  bool caps_seen = false;
  for (std::size_t k = 0; k < ws.size(); ++k) {
    const word& x = c.w[ws[k]];
    if (caps_seen && x.title) {
      ws.resize(k);
      break;
    }
    if (x.all_caps && x.letters >= 2) caps_seen = true;
  }
  for (std::size_t k = 0; k < ws.size(); ++k) {
    if (c.w[ws[k]].letters == 1 && c.w[ws[k]].dot) {
      ws.resize(k);
      break;
    }
  }
  if (ws.size() < 2 || ws.size() > 4) return;
  bool known = everyday_given_name;
  for (std::size_t i : ws) {
    if (c.w[i].has_digit || c.institution(i)) return;
    if (c.first_name(i) || c.surname(i) || (c.w[i].all_caps && c.w[i].letters >= 2)) known = true;
    if (ws.size() > 3 && c.case_ending(i)) return;
  }
  if (known) add(out, c, ws.front(), ws.back(), category);
}

void rule1(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::size_t last = i;
    const char* category = c.role_at(i, &last);
    if (!category) continue;
    // After the role: optional ":", "-" or "–", then the names.
    std::size_t k = last + 1;
    if (k >= w.size()) break;
    std::size_t p = w[last].e + (w[last].dot ? 1 : 0);
    while (p < w[k].b && (is_space(c.t[p]) && c.t[p] != U'\n')) ++p;
    if (p < w[k].b && (c.t[p] == U':' || c.t[p] == U'-' || c.t[p] == U'–')) ++p;
    while (p < w[k].b && (is_space(c.t[p]) && c.t[p] != U'\n')) ++p;
    if (p != w[k].b) continue;
    for (int names = 0; names < 9 && k < w.size(); ++names) {
      name_words ws;
      std::size_t j = k;
      while (j < w.size() && w[j].capital && ws.size() < 5) {
        ws.push_back(j);
        if (!c.joined(j, true)) break;
        ++j;
      }
      if (ws.empty()) break;
      const std::size_t end = ws.back();
      rule1_name(c, ws, category, out);
      // Next name after "," or "ve".
      if (end + 1 >= w.size()) break;
      if (w[end].next == gap::comma && w[end + 1].capital) {
        k = end + 1;
      } else if (w[end].next == gap::space && c.is(end + 1, "ve") && end + 2 < w.size() &&
                 w[end + 1].next == gap::space && w[end + 2].capital) {
        k = end + 2;
      } else {
        break;
      }
    }
  }
}

// Rule 2: "<role>: name, name ve name" up to 120 characters.
void rule2(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  const u32v t = c.t;
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::size_t last = i;
    const char* category = c.role_at(i, &last);
    if (!category) continue;
    std::size_t p = w[last].e + (w[last].dot ? 1 : 0);
    while (p < t.size() && (t[p] == U' ' || t[p] == U'\t')) ++p;
    if (p >= t.size() || t[p] != U':') continue;
    ++p;
    std::size_t end = p;
    while (end < t.size() && end - p < 120) {
      const char32_t ch = t[end];
      if (ch == U';' || ch == U':' || ch == U'(' || ch == U')' || ch == U'[' || ch == U']' || ch == U'\n' || ch == U'\r')
        break;
      ++end;
    }
    // Split into parts at "," and the word "ve".
    std::size_t part = p;
    auto finish = [&](std::size_t b, std::size_t e) {
      while (b < e && is_space(t[b])) ++b;
      while (e > b && (is_space(t[e - 1]) || t[e - 1] == U'.')) --e;
      if (b >= e) return;
      // Words of the part.
      std::vector<std::size_t> ws;
      for (std::size_t k = i + 1; k < w.size() && w[k].b < e; ++k)
        if (w[k].b >= b) ws.push_back(k);
      if (ws.size() < 2 || ws.size() > 4) return;
      for (std::size_t k : ws)
        if (w[k].has_digit || c.stop(k) || c.institution(k)) return;
      for (std::size_t k = b; k < e; ++k)
        if (!is_letter(t[k]) && !is_space(t[k]) && t[k] != U'.' && t[k] != U'-' && t[k] != U'\'') return;
      if (!(w[ws.front()].capital || c.first_name(ws.front()))) return;
      out.push_back({w[ws.front()].b, w[ws.back()].e, category});
    };
    for (std::size_t k = p; k <= end; ++k) {
      if (k == end) {
        finish(part, k);
        break;
      }
      if (t[k] == U',') {
        finish(part, k);
        part = k + 1;
      } else if (is_space(t[k]) && k + 3 < end + 1 && canon(t[k + 1]) == U'v' && canon(t[k + 2]) == U'e' &&
                 k + 3 <= end && (k + 3 == end || is_space(t[k + 3]))) {
        finish(part, k);
        part = k + 3;
      }
    }
  }
}

// Rule 3: "Ad SOYAD" — one to three capitalised words, then one or two words in capitals.
void rule3(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  std::size_t i = 0;
  while (i < w.size()) {
    if (!(w[i].title && !w[i].has_digit)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < w.size() && c.joined(j, false) && w[j + 1].title && !w[j + 1].has_digit) ++j;
    // j is the last capitalised word; capitals must follow.
    if (!(j + 1 < w.size() && c.joined(j, false))) {
      i = j + 1;
      continue;
    }
    std::size_t caps_end = j;
    for (std::size_t k = j + 1; k < w.size() && k <= j + 2; ++k) {
      if (!(w[k].all_caps && !w[k].has_digit && w[k].letters >= 3) || c.institution(k)) break;
      caps_end = k;
      if (!c.joined(k, false)) break;
    }
    if (caps_end == j) {
      i = j + 1;
      continue;
    }
    std::size_t first = j >= i + 2 ? j - 2 : i;
    const char* category = "KISI";
    while (first <= j && (c.stop(first) || c.role_at(first))) {
      if (const char* r = c.role_at(first)) category = r;
      ++first;
    }
    if (caps_end - first + 1 >= 2) add(out, c, first, caps_end, category);
    i = caps_end + 1;
  }
}

// Rule 4: a known first name followed by one to three capitalised words.
void rule4(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!w[i].capital || w[i].letters < 3 || w[i].has_digit || !c.first_name(i) || c.ordinary(i)) continue;
    std::vector<std::size_t> ws{i};
    std::size_t j = i;
    while (ws.size() < 4 && c.joined(j, true) && j + 1 < w.size() && w[j + 1].capital) ws.push_back(++j);
    bool caps_seen = w[i].all_caps;
    for (std::size_t k = 1; k < ws.size(); ++k) {
      if (caps_seen && w[ws[k]].title) {
        ws.resize(k);
        break;
      }
      if (w[ws[k]].all_caps) caps_seen = true;
    }
    while (ws.size() >= 2) {
      const std::size_t k = ws.back();
      if (!(c.stop(k) || c.institution(k))) break;
      if (c.pair(ws[ws.size() - 2], k)) break;
      ws.pop_back();
    }
    if (ws.size() < 2) continue;
    bool digits = false;
    for (std::size_t k : ws) digits |= w[k].has_digit;
    if (digits) continue;
    add(out, c, ws.front(), ws.back(), "KISI");
    i = ws.back();
  }
}

// Rule 5: first name + surname, or first name + first name + surname.
void rule5(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  auto spaced = [&](std::size_t i) { return w[i].next == gap::space || w[i].next == gap::line; };
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (!spaced(i) || !c.first_name(i) || c.blocked(i) || w[i].has_digit) continue;
    if (i + 2 < w.size() && spaced(i + 1) && c.first_name(i + 1) && !c.blocked(i + 1) && c.surname(i + 2) &&
        !c.blocked(i + 2)) {
      add(out, c, i, i + 2, "KISI");
      i += 2;
    } else if (c.surname(i + 1) && !c.blocked(i + 1)) {
      add(out, c, i, i + 1, "KISI");
      i += 1;
    }
  }
}

// Rule 6: parents' names after "anne adı" / "baba adı".
void rule6(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  for (std::size_t i = 0; i + 2 < w.size(); ++i) {
    if ((!c.is(i, "anne") && !c.is(i, "baba")) || !c.is(i + 1, "adi") || w[i].next != gap::space) continue;
    // Only blanks or a ":" between the label and the name.
    std::size_t p = w[i + 1].e;
    const std::size_t k = i + 2;
    while (p < w[k].b && (c.t[p] == U' ' || c.t[p] == U':' || c.t[p] == U'\t')) ++p;
    if (p != w[k].b) continue;
    const bool caps = w[k].all_caps && w[k].letters >= 2;
    std::size_t end = k;
    auto fits = [&](std::size_t x) {
      if (w[x].has_digit || c.stop(x) || c.is(x, "dogum") || c.is(x, "yeri") || c.is(x, "tarihi")) return false;
      return caps ? (w[x].all_caps && w[x].letters >= 2) : w[x].title;
    };
    if (!fits(k)) continue;
    if (k + 1 < w.size() && w[k].next == gap::space && fits(k + 1)) end = k + 1;
    add(out, c, k, end, "KISI");
  }
}

// Rule 7: "X oğlu", "X kızı", "X'dan olma", with "Y ve X" before them.
void rule7(const context& c, std::vector<name_span>& out) {
  const auto& w = c.w;
  auto name_word = [&](std::size_t i) { return w[i].capital && !w[i].has_digit && !c.stop(i); };
  for (std::size_t i = 1; i < w.size(); ++i) {
    std::size_t x = 0;
    bool found = false;
    if ((c.is(i, "oglu") || c.is(i, "kizi")) && w[i - 1].next == gap::space) {
      x = i - 1, found = true;
    } else if (c.is(i, "olma") && i >= 2 && w[i - 1].next == gap::space &&
               (c.is(i - 1, "dan") || c.is(i - 1, "den") || c.is(i - 1, "tan") || c.is(i - 1, "ten"))) {
      const std::size_t gap_b = w[i - 2].e, gap_e = w[i - 1].b;
      if (gap_e == gap_b + 1 && (c.t[gap_b] == U'\'' || c.t[gap_b] == U'’')) x = i - 2, found = true;
    }
    if (!found || !name_word(x)) continue;
    add(out, c, x, x, "KISI");
    if (x >= 2 && c.is(x - 1, "ve") && w[x - 1].next == gap::space && w[x - 2].next == gap::space &&
        name_word(x - 2))
      add(out, c, x - 2, x - 2, "KISI");
  }
}

}  // namespace

std::vector<name_span> detect_names(u32v t, const std::vector<word>& words) {
  const context c(t, words);
  std::vector<name_span> out;
  rule1(c, out);
  rule2(c, out);
  rule3(c, out);
  rule4(c, out);
  rule5(c, out);
  rule6(c, out);
  rule7(c, out);
  return out;
}

namespace {

// Whether word x is a place or institution word: "Mahallesi", "Köprüsü", "Hastanesi'ne",
// "Havalimanına", or an abbreviation with its period ("Cad.", "Mah.").
bool place_word(u32v t, const word& x) {
  static constexpr std::string_view full[] = {
      "mahallesi", "bulvari",  "sitesi",     "plaza",       "parki",      "koyu",       "meydani",
      "stadyumu",  "stadi",    "hastanesi",  "universitesi", "lisesi",    "okulu",      "ilkokulu",
      "ortaokulu", "koleji",   "fakultesi",  "camii",       "camisi",     "koprusu",    "havalimani",
      "havaalani", "caddesi",  "sokak",      "sokagi",      "apartmani",  "merkezi",    "kutuphanesi",
      "muzesi",    "aniti",    "tuneli",     "limani",      "istasyonu",  "kampusu",    "salonu",
      "kulliyesi", "vakfi",    "dernegi"};
  static const std::unordered_set<std::string> abbreviations = {
      "mah", "mh", "cad", "cd", "sok", "sk", "apt", "bulv", "blv", "hst", "hast", "univ", "unv", "meyd", "stad", "kop"};
  if (!x.has_letter || x.has_digit || x.e - x.b < 2 || x.e - x.b > 20) return false;
  const std::string f = folded(t, x);
  if (x.dot && abbreviations.count(f)) return true;
  // The word itself, or with a case ending glued on ("Hastanesine", "Havalimanından").
  for (std::string_view w : full)
    if (f.size() >= w.size() && f.size() <= w.size() + 5 && std::string_view(f).substr(0, w.size()) == w) return true;
  return false;
}

}  // namespace

bool surname_word(const std::string& folded) {
  const word_lists& l = lists();
  if (l.surnames.count(folded)) return true;
  return folded.size() >= 3 && !l.stop_words.count(folded) && !l.ordinary.count(folded) && !trade_word(folded) &&
         !noun_ending(folded);
}

bool given_name_word(u32v t, std::size_t b, std::size_t e) {
  if (e - b < 2 || e - b > 24 || !is_upper(t[b])) return false;
  std::string f, capitals;
  for (std::size_t k = b; k < e; ++k) {
    if (!is_letter(t[k])) return false;
    text::append_utf8(f, canon(t[k]));
    text::append_utf8(capitals, text::upper_tr(t[k]));
  }
  const word_lists& l = lists();
  if (l.stop_words.count(f) || role_of_word(t, b, e) || court_or_statute_abbreviation(capitals) || trade_word(f) ||
      (l.institutions.count(capitals) && !l.large_cities.count(capitals)))
    return false;
  // An everyday word counts: beside the surname of a person of the same text, "Umut", "Toprak" or
  // "Ege" is a given name.
  return true;
}

bool place_named_after(u32v t, const std::vector<word>& words, std::size_t b, std::size_t e) {
  auto it = std::lower_bound(words.begin(), words.end(), b, [](const word& w, std::size_t v) { return w.b < v; });
  if (it == words.end()) return false;
  std::size_t i = static_cast<std::size_t>(it - words.begin());
  // A place word inside the span: the rule took the name together with its place word.
  for (std::size_t k = i + 1; k < words.size() && words[k].b < e; ++k)
    if (place_word(t, words[k])) return true;
  while (i + 1 < words.size() && words[i + 1].b < e) ++i;
  // After the span, the phrase goes on over capitalised words, ordinals and "ve", one blank apart
  // ("Kanuni Sultan Süleyman Eğitim ve Araştırma Hastanesi"); a line break, a colon, a comma or a
  // letterhead word ("ADRES", "Tel") ends it: what follows is another line or field.
  const auto& letterhead = lists().address_words;
  for (int steps = 0; steps < 6 && i + 1 < words.size(); ++steps, ++i) {
    const word& next = words[i + 1];
    if (words[i].next != gap::space && !(words[i].next == gap::dot_space && words[i].has_digit)) return false;
    if (place_word(t, next)) return true;
    const std::string f = folded(t, next);
    if (f == "adres" || f == "adresi" || letterhead.count(f)) return false;
    if (!(next.capital || f == "ve" || (next.has_digit && !next.has_letter && next.dot))) return false;
  }
  return false;
}

namespace {

bool street_word(const std::string& f, bool dot) {
  static constexpr std::string_view full[] = {"mahallesi", "sokak", "sokagi", "caddesi", "bulvari",
                                              "apartmani", "sitesi", "plaza"};
  static constexpr std::string_view abbr[] = {"mah", "mh", "sok", "sk", "cad", "cd", "bulv", "blv", "apt"};
  if (f.size() > 9) return false;
  for (auto w : full)
    if (f == w) return true;
  if (dot)
    for (auto w : abbr)
      if (f == w) return true;
  return false;
}

struct token {
  std::size_t b, e;  // the whole non-blank run
  std::string f;     // folded, without trailing punctuation
  bool street = false, digit = false, capital = false, number = false, lower = false, placeholder = false;
  bool ends_colon = false, ends_dot = false, unit = false;
};

// The blank-separated token t[b, e).
token make_token(u32v t, std::size_t b, std::size_t e) {
  token k;
  k.b = b;
  k.e = e;
  const u32v s = t.substr(k.b, k.e - k.b);
  k.ends_colon = s.back() == U':';
  k.ends_dot = s.back() == U'.';
  k.placeholder = s.find(U'[') != u32v::npos;
  u32v core = s;
  while (!core.empty() && (core.back() == U',' || core.back() == U'.' || core.back() == U':' || core.back() == U';'))
    core.remove_suffix(1);
  // Folded, letter by letter; most tokens are short and ASCII.
  char ascii[32];
  std::size_t n = 0;
  for (char32_t ch : core) {
    const char32_t f = canon(ch);
    if (f >= 0x80 || n == sizeof ascii) {
      n = SIZE_MAX;
      break;
    }
    ascii[n++] = static_cast<char>(f);
  }
  if (n != SIZE_MAX) {
    k.f.assign(ascii, n);
  } else {
    k.f.reserve(core.size());
    for (char32_t ch : core) text::append_utf8(k.f, canon(ch));
  }
  for (char32_t ch : s) k.digit |= is_digit(ch);
  k.capital = is_upper(s[0]);
  k.lower = is_lower(s[0]);
  k.number = is_digit(s[0]);
  const bool no_n = k.f.rfind("no:", 0) == 0 && k.f.size() > 3;
  k.street = street_word(k.f, k.ends_dot) || no_n;
  k.unit = k.f.rfind("kat", 0) == 0 || k.f.rfind("daire", 0) == 0 || k.f.rfind("blok", 0) == 0 ||
           k.f.rfind("d:", 0) == 0 || k.f.rfind("k:", 0) == 0 ||
           (k.number && core.size() == 5);  // a postcode
  return k;
}

// Blank-separated tokens of one line.
std::vector<token> line_tokens(u32v t, std::size_t b, std::size_t e) {
  std::vector<token> out;
  std::size_t i = b;
  while (i < e) {
    while (i < e && is_space(t[i])) ++i;
    if (i >= e) break;
    const std::size_t start = i;
    while (i < e && !is_space(t[i])) ++i;
    out.push_back(make_token(t, start, i));
  }
  return out;
}

bool short_word(const std::string& f) {
  static constexpr std::string_view words[] = {"no", "kat", "daire", "blok", "d", "k", "ic", "kapi", "sk", "cd", "mh"};
  if (f.size() > 5) return false;
  for (auto w : words)
    if (f == w) return true;
  return false;
}

}  // namespace

namespace {

// Whether a street word or a door number can start with the letter c.
bool street_initial(char32_t c) {
  switch (canon(c)) {
    case U'a': case U'b': case U'c': case U'm': case U'n': case U'p': case U's': return true;
    default: return false;
  }
}

// Whether the blank-separated token t[b, e) is a street word or a door number ("No:12"), read as
// line_tokens reads it, without folding the token.
bool street_token(u32v t, std::size_t b, std::size_t e) {
  static constexpr std::u32string_view full[] = {U"mahallesi", U"sokak", U"sokagi", U"caddesi", U"bulvari",
                                                 U"apartmani", U"sitesi", U"plaza"};
  static constexpr std::u32string_view abbreviations[] = {U"mah", U"mh", U"sok", U"sk", U"cad", U"cd",
                                                          U"bulv", U"blv", U"apt"};
  if (!street_initial(t[b])) return false;
  std::size_t core = e;
  while (core > b && (t[core - 1] == U',' || t[core - 1] == U'.' || t[core - 1] == U':' || t[core - 1] == U';')) --core;
  if (core - b > 3 && canon(t[b]) == U'n' && canon(t[b + 1]) == U'o' && t[b + 2] == U':') return true;
  if (core == b || core - b > 9) return false;
  char32_t buffer[9];
  for (std::size_t k = b; k < core; ++k) buffer[k - b] = canon(t[k]);
  const std::u32string_view w(buffer, core - b);
  for (auto f : full)
    if (w == f) return true;
  if (t[e - 1] == U'.')
    for (auto a : abbreviations)
      if (w == a) return true;
  return false;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> street_addresses(u32v t, const std::vector<std::uint8_t>& flags) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const auto& letterhead = lists().address_words;
  // Lengths of the letterhead words: a token of another length is none of them.
  static const auto letterhead_lengths = [&] {
    std::array<bool, 64> lengths{};
    for (const auto& w : letterhead) lengths[std::min<std::size_t>(w.size(), 63)] = true;
    return lengths;
  }();
  auto letterhead_word = [&](const std::string& f) {
    return letterhead_lengths[std::min<std::size_t>(f.size(), 63)] && letterhead.count(f) > 0;
  };
  std::vector<std::pair<std::size_t, std::size_t>> bounds;  // the line's tokens
  std::vector<token> window;
  std::vector<bool> window_read;
  // Only lines with a street word or a door number are read closely. Such a token starts with a
  // letter after a blank or at the start of the text.
  std::size_t from = 0;
  while (true) {
    const std::size_t p = next_flagged(flags, from, flag::letter_start);
    if (p >= t.size()) break;
    // Any later letter start inside this token has no blank before it either.
    from = p + 1;
    if (p > 0 && !is_space(t[p - 1])) continue;
    if (!street_initial(t[p])) continue;
    std::size_t token_e = p;
    while (token_e < t.size() && !is_space(t[token_e])) ++token_e;
    if (!street_token(t, p, token_e)) {
      from = token_e;
      continue;
    }
    // Every token of the line before this one was read above and is no street word, so a span can
    // only start among the five tokens before it: the line is split from there on.
    std::size_t line_b = p;
    for (int back = 0; back < 5; ++back) {
      std::size_t b = line_b;
      while (b > 0 && is_space(t[b - 1]) && t[b - 1] != U'\n' && t[b - 1] != U'\r') --b;
      if (b == 0 || t[b - 1] == U'\n' || t[b - 1] == U'\r') break;
      while (b > 0 && !is_space(t[b - 1])) --b;
      line_b = b;
    }
    // The tokens up to the end of the line (line breaks are blanks, so no token holds one).
    bounds.clear();
    std::size_t i = line_b;
    for (;;) {
      while (i < t.size() && is_space(t[i]) && t[i] != U'\n' && t[i] != U'\r') ++i;
      if (i >= t.size() || t[i] == U'\n' || t[i] == U'\r') break;
      std::size_t b = i;
      while (i < t.size() && !is_space(t[i])) ++i;
      // A label glued to its value ("ADRES:Atatürk", ":Atatürk"): the value starts after the colon.
      for (std::size_t k = i; k > b + 1; --k)
        if (t[k - 2] == U':' && is_letter(t[k - 1])) {
          b = k - 1;
          break;
        }
      bounds.emplace_back(b, i);
    }
    from = i;
    // A span reaches at most 5 tokens back and 16 forward (plus one looked at) from its street
    // word, so only that window is read closely.
    std::size_t last_end = 0;
    for (std::size_t si = 0; si < bounds.size(); ++si) {
      if (bounds[si].first < last_end || !street_token(t, bounds[si].first, bounds[si].second)) continue;
      const std::size_t w0 = si >= 5 ? si - 5 : 0;
      const std::size_t w1 = std::min(bounds.size(), si + 18);
      // The window's tokens are read when a rule first asks for them: the span usually stops a few
      // tokens after the street word.
      const std::size_t k_size = w1 - w0;
      window.assign(k_size, token{});
      window_read.assign(k_size, false);
      auto k = [&](std::size_t i) -> const token& {
        if (!window_read[i]) {
          window[i] = make_token(t, bounds[w0 + i].first, bounds[w0 + i].second);
          window_read[i] = true;
        }
        return window[i];
      };
      const std::size_t s = si - w0;
      if (k(s).placeholder) continue;
      auto allowed = [&](std::size_t i) {
        const token& x = k(i);
        if (x.placeholder || (!x.street && letterhead_word(x.f))) return false;
        if (x.street || x.number || x.capital) return true;
        if (x.f == "/" || x.f == "-" || x.f.rfind("no:", 0) == 0) return true;
        if (short_word(x.f)) {
          if (x.f == "daire" || x.f == "kat" || x.f == "blok")
            return i + 1 < k_size && k(i + 1).digit;
          return true;
        }
        return x.unit;
      };
      std::size_t first = s, last = s;
      for (std::size_t back = 0; back < 5 && first > 0; ++back) {
        const std::size_t i = first - 1;
        if (k(i).ends_colon || !allowed(i) || k(i).b < last_end) break;
        // A sentence ends before: "… tarafından. Atatürk Cad." stops at the period.
        if (k(i).ends_dot && !k(i).street && !k(i).capital) break;
        first = i;
        if (k(i).b > 0 && t[k(i).b - 1] == U':') break;
      }
      for (std::size_t fwd = 0; fwd < 16 && last + 1 < k_size; ++fwd) {
        const std::size_t i = last + 1;
        if (k(last).ends_dot && k(i).lower) break;
        if (!allowed(i)) break;
        last = i;
      }
      const std::size_t count = last - first + 1;
      bool street = false, digit = false, unit = false;
      for (std::size_t i = first; i <= last; ++i) street |= k(i).street, digit |= k(i).digit, unit |= k(i).unit;
      if (count >= 3 && ((street && digit) || (street && count >= 4) || (digit && unit))) {
        std::size_t e = k(last).e;
        while (e > k(last).b && (t[e - 1] == U',' || t[e - 1] == U';')) --e;
        out.emplace_back(k(first).b, e);
        last_end = k(last).e;
      }
    }
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> labelled_addresses(u32v t, const std::vector<std::uint8_t>& flags) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t p = next_flagged(flags, 0, flag::letter_start); p < t.size();
       p = next_flagged(flags, p + 1, flag::letter_start)) {
    if (canon(t[p]) != U'a') continue;
    // "Adres:", "ADRES :", "ADRES          :" as a form lines it up.
    std::size_t end = label_at(t, p, "adres");
    if (!end) end = label_at(t, p, "adresi");
    if (!end) continue;
    while (end < t.size() && (t[end] == U' ' || t[end] == U'\t')) ++end;
    if (end >= t.size() || t[end] != U':') continue;
    ++end;
    std::size_t b = end;
    while (b < t.size() && (t[b] == U' ' || t[b] == U'\t')) ++b;
    std::size_t e = b;
    while (e < t.size() && t[e] != U'\n' && t[e] != U'\r') ++e;
    while (e > b && is_space(t[e - 1])) --e;
    const std::size_t length = e - b;
    if (length < 8 || length > 200) continue;
    if (u32v(t).substr(b, e - b).find(U"[ADRES_") != u32v::npos) continue;
    out.emplace_back(b, e);
    p = e;
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> addresses_before_word(u32v t, const std::vector<std::uint8_t>& flags) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t floor = 0;
  for (std::size_t p = next_flagged(flags, 0, flag::letter_start); p < t.size();
       p = next_flagged(flags, p + 1, flag::letter_start)) {
    if (canon(t[p]) != U'a') continue;
    std::size_t end = 0;
    for (std::string_view w : {"adresindeki", "adresinden", "adresinde", "adresine"})
      if ((end = label_at(t, p, w))) break;
    if (!end) continue;
    std::size_t b = p >= 180 ? p - 180 : 0;
    b = std::max(b, floor);
    for (std::size_t k = p; k > b; --k)
      if (t[k - 1] == U'\n' || t[k - 1] == U'\r') {
        b = k;
        break;
      }
    std::size_t e = p;
    while (e > b && is_space(t[e - 1])) --e;
    if (e - b < 12) continue;
    u32v s = t.substr(b, e - b);
    // Cut after the last "]", " mukim ", " ikamet ".
    std::size_t cut = 0;
    if (const std::size_t br = s.rfind(U']'); br != u32v::npos) cut = std::max(cut, br + 1);
    const std::string lower = to_utf8(lower32(s));
    const u32 lower32s = text::decode_utf8(lower);
    for (u32v marker : {u32v(U" mukim "), u32v(U" ikamet ")}) {
      const std::size_t m = u32v(lower32s).rfind(marker);
      if (m != u32v::npos) cut = std::max(cut, m + marker.size());
    }
    std::size_t vb = b + cut;
    while (vb < e && is_space(t[vb])) ++vb;
    for (std::string_view lead : {"ikamet eden", "mukim", "bulunan", "olan"}) {
      if (const std::size_t le = label_at(t, vb, lead)) {
        vb = le;
        while (vb < e && is_space(t[vb])) ++vb;
        break;
      }
    }
    if (e <= vb || e - vb < 8) continue;
    const u32v value = t.substr(vb, e - vb);
    // A street or door marker, and no full date.
    const std::vector<token> k = line_tokens(t, vb, e);
    bool marker = false;
    for (const auto& x : k) marker |= x.street || x.f.rfind("no", 0) == 0;
    bool date = false;
    for (std::size_t i = 0; i + 10 <= value.size(); ++i) {
      if (is_digit(value[i]) && is_digit(value[i + 1]) && (value[i + 2] == U'.' || value[i + 2] == U'/') &&
          is_digit(value[i + 3]) && is_digit(value[i + 4]) && value[i + 5] == value[i + 2] && is_digit(value[i + 6]) &&
          is_digit(value[i + 7]) && is_digit(value[i + 8]) && is_digit(value[i + 9]))
        date = true;
    }
    if (!marker || date) continue;
    out.emplace_back(vb, e);
    floor = end;
  }
  return out;
}

}  // namespace doravek::masking::detail
