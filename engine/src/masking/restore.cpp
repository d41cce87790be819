// Turning placeholders back into values. Language models do not always copy a placeholder as they
// got it: they add blanks, lower-case it, write a blank or "-" for the underscore, drop the
// brackets, or glue a case ending on without an apostrophe. All of these are restored.
#include "doravek/masking/masking.hpp"
#include "doravek/text/utf.hpp"
#include "internal.hpp"

namespace doravek::masking {
namespace {

using namespace detail;

bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'’'; }
bool is_turkish_capital(char32_t c) {
  return is_ascii_upper(c) || c == U'Ç' || c == U'Ğ' || c == U'İ' || c == U'Ö' || c == U'Ş' ||
         c == U'Ü';
}

// The category as written → its canonical name ("karşı taraf" spellings, lower case, Turkish
// letters, dropped underscores).
std::string normalise_category(u32v written) {
  std::string out;
  for (char32_t c : written) {
    c = text::upper_tr(c);
    switch (c) {
      case U'Ç': c = U'C'; break;
      case U'Ğ': c = U'G'; break;
      case U'İ': c = U'I'; break;
      case U'Ö': c = U'O'; break;
      case U'Ş': c = U'S'; break;
      case U'Ü': case U'Û': c = U'U'; break;
      case U'Â': c = U'A'; break;
      case U'Î': c = U'I'; break;
      default: break;
    }
    text::append_utf8(out, c);
  }
  if (out == "EPOSTA") return "E_POSTA";
  if (out == "KARSITARAF") return "KARSI_TARAF";
  if (out == "VERGINO") return "VERGI_NO";
  if (out == "DOGUMTARIHI") return "DOGUM_TARIHI";
  return out;
}

struct found {
  std::size_t end = 0;  // one past the match
  u32 category;
  int n = 0;
  bool apostrophe = false;
  char32_t apostrophe_char = U'\'';
  u32 ending;
};

// `\[\s*([\p{L}_]{2,16})[_\s-](\d{1,3})\s*\](?:(['’])(\p{L}{1,12})|(\p{L}{1,5})(?!\p{L}))?`
// Categories start at two letters: `IP` is one.
bool match_bracketed(u32v t, std::size_t p, found& f) {
  std::size_t i = p + 1;
  while (i < t.size() && is_space(t[i])) ++i;
  const std::size_t run_start = i;
  while (i < t.size() && (is_letter(t[i]) || t[i] == U'_')) ++i;
  const std::size_t run_end = i;
  std::size_t cat_end;
  if (i < t.size() && (is_space(t[i]) || t[i] == U'-') && run_end - run_start >= 2 &&
      run_end - run_start <= 16) {
    cat_end = run_end;
    ++i;
  } else if (run_end - run_start >= 3 && t[run_end - 1] == U'_' && run_end - run_start - 1 <= 16) {
    cat_end = run_end - 1;
  } else {
    return false;
  }
  std::size_t digits = 0;
  int n = 0;
  while (i < t.size() && is_digit(t[i]) && digits < 4) n = n * 10 + static_cast<int>(t[i] - U'0'), ++i, ++digits;
  if (digits == 0 || digits > 3) return false;
  while (i < t.size() && is_space(t[i])) ++i;
  if (i >= t.size() || t[i] != U']') return false;
  ++i;
  f.category.assign(t.substr(run_start, cat_end - run_start));
  f.n = n;
  f.ending.clear();
  f.apostrophe = false;
  if (i + 1 < t.size() && is_apostrophe(t[i]) && is_letter(t[i + 1])) {
    std::size_t j = i + 1;
    while (j < t.size() && is_letter(t[j]) && j - i - 1 < 12) ++j;
    f.apostrophe = true;
    f.apostrophe_char = t[i];
    f.ending.assign(t.substr(i + 1, j - i - 1));
    i = j;
  } else if (i < t.size() && is_letter(t[i])) {
    std::size_t j = i;
    while (j < t.size() && is_letter(t[j])) ++j;
    if (j - i <= 5) {
      f.ending.assign(t.substr(i, j - i));
      i = j;
    }
  }
  f.end = i;
  return true;
}

// `(?<![\p{L}\p{N}\[])([A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ_]{1,15})_(\d{1,3})(?![\p{L}\p{N}\]])(?:(['’])(\p{L}{1,12}))?`
bool match_bare(u32v t, std::size_t p, found& f) {
  if (!is_turkish_capital(t[p])) return false;
  if (p > 0 && (is_alnum(t[p - 1]) || t[p - 1] == U'[')) return false;
  std::size_t i = p;
  while (i < t.size() && (is_turkish_capital(t[i]) || t[i] == U'_')) ++i;
  if (t[i - 1] != U'_' || i >= t.size() || !is_digit(t[i])) return false;
  const std::size_t len = i - 1 - p;
  if (len < 2 || len > 16) return false;
  std::size_t j = i;
  int n = 0;
  while (j < t.size() && is_digit(t[j])) {
    if (j - i < 3) n = n * 10 + static_cast<int>(t[j] - U'0');  // longer numbers are no placeholder's
    ++j;
  }
  if (j - i > 3) return false;
  if (j < t.size() && (is_letter(t[j]) || t[j] == U']')) return false;
  f.category.assign(t.substr(p, len));
  f.n = n;
  f.ending.clear();
  f.apostrophe = false;
  if (j + 1 < t.size() && is_apostrophe(t[j]) && is_letter(t[j + 1])) {
    std::size_t k = j + 1;
    while (k < t.size() && is_letter(t[k]) && k - j - 1 < 12) ++k;
    f.apostrophe = true;
    f.apostrophe_char = t[j];
    f.ending.assign(t.substr(j + 1, k - j - 1));
    j = k;
  }
  f.end = j;
  return true;
}

// The replacement for a match, or false when the placeholder is not known (it stays as written).
bool replacement(const found& f, const std::unordered_map<std::string, std::string>& values,
                 std::string& out) {
  const std::string category = normalise_category(f.category);
  const category_info* info = find_category(category);
  if (!info) return false;
  const auto it = values.find("[" + category + "_" + std::to_string(f.n) + "]");
  if (it == values.end()) return false;
  out += it->second;
  if (!f.ending.empty()) {
    if (f.apostrophe) text::append_utf8(out, f.apostrophe_char);
    else out += '\'';
    const std::string ending = to_utf8(f.ending);
    out += info->person ? harmonize_ending(it->second, ending) : ending;
  }
  return true;
}

template <typename Matcher>
u32 replace_all(u32v t, const std::unordered_map<std::string, std::string>& values, char32_t trigger,
                Matcher match) {
  u32 out;
  std::string piece;
  std::size_t copied = 0;
  found f;
  for (std::size_t p = 0; p < t.size(); ++p) {
    if (trigger && t[p] != trigger) continue;
    if (!match(t, p, f)) continue;
    piece.clear();
    if (!replacement(f, values, piece)) continue;
    out.append(t.substr(copied, p - copied));
    out += text::decode_utf8(piece);
    copied = f.end;
    p = f.end - 1;
  }
  if (copied == 0) return u32(t);
  out.append(t.substr(copied));
  return out;
}

}  // namespace

std::string restore_text(std::string_view text_utf8,
                         const std::unordered_map<std::string, std::string>& values) {
  if (text_utf8.find('[') == std::string_view::npos && text_utf8.find('_') == std::string_view::npos)
    return std::string(text_utf8);
  u32 t = text::decode_utf8(text_utf8);
  if (text_utf8.find('[') != std::string_view::npos) t = replace_all(t, values, U'[', match_bracketed);
  if (text_utf8.find('_') != std::string_view::npos) t = replace_all(t, values, 0, match_bare);
  return to_utf8(t);
}

std::string harmonize_ending(std::string_view name, std::string_view ending) {
  const u32 lower_name = lower32(text::decode_utf8(name));
  const u32 written = text::decode_utf8(ending);
  const u32 e = lower32(written);
  auto vowel = [](char32_t c) { return u32v(U"aeıioöuü").find(c) != u32v::npos; };
  char32_t last_vowel = 0, last_letter = 0;
  for (char32_t c : lower_name) {
    if (vowel(c)) last_vowel = c;
    if (is_letter(c)) last_letter = c;
  }
  const bool front = last_vowel && u32v(U"eiöü").find(last_vowel) != u32v::npos;
  const bool round = last_vowel && u32v(U"oöuü").find(last_vowel) != u32v::npos;
  const char32_t high = front ? (round ? U'ü' : U'i') : (round ? U'u' : U'ı');
  const char32_t low = front ? U'e' : U'a';
  const bool after_vowel = last_letter && vowel(last_letter);
  const bool hard = last_letter && u32v(U"çfhkpsşt").find(last_letter) != u32v::npos;
  auto is_high = [](char32_t c) { return c == U'i' || c == U'ı' || c == U'u' || c == U'ü'; };
  auto is_low = [](char32_t c) { return c == U'e' || c == U'a'; };
  const char32_t dt = hard ? U't' : U'd';

  u32 rebuilt;
  const std::size_t n = e.size();
  if ((n == 2 && is_high(e[0]) && e[1] == U'n') || (n == 3 && e[0] == U'n' && is_high(e[1]) && e[2] == U'n')) {
    if (after_vowel) rebuilt += U'n';
    rebuilt += high;
    rebuilt += U'n';
  } else if ((n == 1 && is_low(e[0])) || (n == 2 && e[0] == U'y' && is_low(e[1]))) {
    if (after_vowel) rebuilt += U'y';
    rebuilt += low;
  } else if ((n == 1 && is_high(e[0])) || (n == 2 && e[0] == U'y' && is_high(e[1]))) {
    if (after_vowel) rebuilt += U'y';
    rebuilt += high;
  } else if (n == 2 && (e[0] == U'd' || e[0] == U't') && is_low(e[1])) {
    rebuilt = {dt, low};
  } else if (n == 3 && (e[0] == U'd' || e[0] == U't') && is_low(e[1]) && e[2] == U'n') {
    rebuilt = {dt, low, U'n'};
  } else if ((n == 2 && e[0] == U'l' && is_low(e[1])) ||
             (n == 3 && e[0] == U'y' && e[1] == U'l' && is_low(e[2]))) {
    if (after_vowel) rebuilt += U'y';
    rebuilt += U'l';
    rebuilt += low;
  } else if (n == 3 && e[0] == U'l' && is_low(e[1]) && e[2] == U'r') {
    rebuilt = {U'l', low, U'r'};
  } else {
    return std::string(ending);
  }
  bool capitals = false;
  for (char32_t c : written) {
    if (is_upper(c)) capitals = true;
    else if (is_lower(c)) { capitals = false; break; }
  }
  if (capitals)
    for (auto& c : rebuilt) c = text::upper_tr(c);
  return to_utf8(rebuilt);
}

}  // namespace doravek::masking
