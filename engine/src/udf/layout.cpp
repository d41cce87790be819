/*
 * Splits a plain-text petition into lines and gives each one a satir_turu, and maps each kind to
 * its name and its satir_stili row. satirlara_ayir first finds the last line that holds a closing
 * formula. It then walks the lines once through a state that starts at top, moves to identity on
 * the first label and to body on a Roman or body-keyword heading or label, and switches to
 * signature or attachments after the closing line. Every matcher compares letters through
 * same_letter and lets a keyword space stand for any run of blanks. Lengths and etiket_sonu are
 * counted in UTF-16 units.
 */
#include "doravek/udf/layout.hpp"

#include <algorithm>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::udf {
namespace {

using line32 = std::u32string;
// Returned by the matchers when the keyword does not fit at the given position; a real end is
// never larger than the line length.
constexpr std::size_t no_match = std::u32string::npos;

// Keywords are matched without regard to case. Wherever a keyword has an i (dotted or not), a
// petition typed on a keyboard without Turkish letters writes I for İ, so both capitals are taken;
// a lower-case dotless ı stands for I only where the keyword itself has ı.
bool same_letter(char32_t c, char32_t k) {
  // Example: the keyword "VEKİLİ" matches "Vekili", "VEKILI" and "vekili", but a dotless ı in the
  // text does not match the keyword's İ.
  if (k == U'I' || k == U'İ' || k == U'i') return c == U'I' || c == U'İ' || c == U'i';
  if (k == U'ı') return c == U'ı' || c == U'I' || c == U'İ';
  // Every other letter is compared through its Turkish lower-case form, so Ç matches ç.
  return c == k || text::lower_tr(c) == text::lower_tr(k);
}

// Every matcher in this file decides what is white space through this one test.
bool is_blank_char(char32_t c) { return text::is_space(c); }

// Matches `keyword` at `pos`; a space in the keyword stands for one or more white-space characters.
// Returns the end position or no_match.
std::size_t match_at(const line32& s, std::size_t pos, std::u32string_view keyword) {
  // Example: "DOSYA NO" matches "Dosya   No" and returns the position after "No". It fails on
  // "DosyaNo" because a keyword space needs at least one blank.
  for (std::size_t k = 0; k < keyword.size(); ++k) {
    if (keyword[k] == U' ') {
      if (pos >= s.size() || !is_blank_char(s[pos])) return no_match;
      while (pos < s.size() && is_blank_char(s[pos])) ++pos;
      continue;
    }
    if (pos >= s.size() || !same_letter(s[pos], keyword[k])) return no_match;
    ++pos;
  }
  return pos;
}

// Tries match_at at each start position, so the keyword may sit anywhere in the line; the cost
// grows with line length times keyword length.
bool contains(const line32& s, std::u32string_view keyword) {
  for (std::size_t pos = 0; pos < s.size(); ++pos)
    if (match_at(s, pos, keyword) != no_match) return true;
  return false;
}

std::size_t skip_blanks(const line32& s, std::size_t pos) {
  while (pos < s.size() && is_blank_char(s[pos])) ++pos;
  return pos;
}

// Any line that contains one of these marks the closing; satirlara_ayir uses the last such line in
// the text.
constexpr std::u32string_view closing_formulas[] = {
    U"arz ve talep eder", U"arz ederim",   U"arz ederiz",   U"talep ederim",
    U"talep ederiz",      U"talep olunur", U"saygılarımla", U"saygılarımızla",
};

// A line is a known label when, after leading blanks, one of these entries is followed by optional
// blanks and a colon. Each entry is tried on its own, so "DAVACI" failing on "DAVACILAR:" does not
// stop the longer entry from matching.
constexpr std::u32string_view known_labels[] = {
    U"DAVACI",         U"DAVACILAR",       U"DAVALI",           U"DAVALILAR",          U"VEKİLİ",
    U"VEKİLLERİ",      U"KONU",            U"DOSYA NO",         U"ESAS NO",            U"DOSYA ESAS NO",
    U"TEBLİĞ TARİHİ",  U"HARCA ESAS DEĞER", U"DAVA DEĞERİ",     U"İTİRAZ EDEN",        U"İTİRAZ EDEN BORÇLU",
    U"ALACAKLI",       U"BORÇLU",          U"ŞÜPHELİ",          U"ŞÜPHELİLER",         U"ŞÜPHELİ LER",
    U"MÜŞTEKİ",        U"ŞİKAYETÇİ",       U"ŞİKAYET EDİLEN",   U"SUÇ",                U"SUÇ TARİHİ",
    U"SUÇ YERİ",       U"ADRES",           U"HUKUKİ SEBEPLER",  U"HUKUKİ DELİLLER",    U"DELİLLER",
    U"NETİCE-İ TALEP", U"SONUÇ VE İSTEM",  U"SONUÇ VE TALEP",   U"AÇIKLAMALAR",        U"TALEP",
    U"İHTAR EDEN",     U"MUHATAP",         U"KARŞI TARAF",      U"BAŞVURAN",           U"BAŞVURUCU",
    U"TEMSİLCİ",       U"ALEYHİNE BAŞVURULAN TARAF",            U"BAŞVURU KONUSU",     U"MÜDAHİL",
};

// Used by is_heading_word_line, which needs the heading alone on its line, with at most a trailing
// colon.
constexpr std::u32string_view section_headings[] = {
    U"AÇIKLAMALAR",    U"HUKUKİ SEBEPLER", U"HUKUKİ DELİLLER", U"DELİLLER", U"NETİCE-İ TALEP", U"SONUÇ VE İSTEM",
    U"SONUÇ VE TALEP", U"EK",              U"EKLER",           U"DELİL LİSTESİ", U"OLAYLAR",
};

// These are prefixes only: "NETİCE" also starts "NETİCE-İ TALEP", and "SONUÇ VE" covers both SONUÇ
// headings. A match moves the state to body.
constexpr std::u32string_view body_keywords[] = {
    U"AÇIKLAMALAR", U"OLAYLAR", U"HUKUKİ SEBEPLER", U"HUKUKİ DELİLLER", U"DELİLLER", U"NETİCE", U"SONUÇ VE",
};

// "T.C. KİMLİK NO" with the full stops and the space between T and C optional.
std::size_t match_identity_number_label(const line32& s, std::size_t pos) {
  // Example: "T.C. Kimlik No", "TC KİMLİK NO" and "T. C. KIMLIK NO" all match. The returned end is
  // after "No", and the caller checks for the colon.
  if (pos >= s.size() || !same_letter(s[pos], U'T')) return no_match;
  ++pos;
  if (pos < s.size() && s[pos] == U'.') ++pos;
  if (pos < s.size() && s[pos] == U' ') ++pos;
  if (pos >= s.size() || !same_letter(s[pos], U'C')) return no_match;
  ++pos;
  if (pos < s.size() && s[pos] == U'.') ++pos;
  pos = skip_blanks(s, pos);
  return match_at(s, pos, U"KİMLİK NO");
}

// ASCII capitals plus the Turkish ones; lower-case letters never count, dotless ı included.
bool is_capital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || c == U'Ç' || c == U'Ğ' || c == U'İ' || c == U'Ö' || c == U'Ş' || c == U'Ü';
}

bool colon_at(const line32& s, std::size_t pos) { return pos < s.size() && s[pos] == U':'; }

// The label must start at the first non-blank character; text after the colon does not matter.
bool known_label(const line32& s) {
  const std::size_t start = skip_blanks(s, 0);
  if (const std::size_t end = match_identity_number_label(s, start); end != no_match && colon_at(s, skip_blanks(s, end)))
    return true;
  for (const auto label : known_labels) {
    const std::size_t end = match_at(s, start, label);
    if (end != no_match && colon_at(s, skip_blanks(s, end))) return true;
  }
  return false;
}

// Counts the starts of non-blank stretches: "DOSYA  ESAS NO" gives 3.
std::size_t word_count(std::u32string_view s) {
  std::size_t words = 0;
  bool in_word = false;
  for (char32_t c : s) {
    const bool blank = is_blank_char(c);
    if (!blank && !in_word) ++words;
    in_word = !blank;
  }
  return words;
}

// A capital letter and 2 to 40 more of capitals, space, . ( ) ' / -, then optional spaces and a
// colon that does not start "://"; at most five words, all capitals.
bool generic_label(const line32& s) {
  const std::size_t start = skip_blanks(s, 0);
  if (start >= s.size() || !is_capital(s[start])) return false;
  auto in_run = [](char32_t c) {
    return is_capital(c) || c == U' ' || c == U'.' || c == U'(' || c == U')' || c == U'\'' || c == U'/' || c == U'-';
  };
  std::size_t end = start + 1;
  while (end < s.size() && end - start <= 41 && in_run(s[end])) ++end;
  if (end >= s.size() || s[end] != U':' || end - start > 41) return false;
  if (end + 1 < s.size() && s[end + 1] == U'/') return false;
  // The run is the shortest one before the colon: trailing spaces belong to the optional spaces.
  std::size_t run_end = end;
  while (run_end > start && is_blank_char(s[run_end - 1])) --run_end;
  // Example: "AD SOYAD :" has the run "AD SOYAD", 8 characters in 2 words, so it is a label; "AB:"
  // has a run of 2 and is not.
  if (run_end - start < 3) return false;
  const std::u32string_view run(s.data() + start, run_end - start);
  return word_count(run) <= 5 && tamami_buyuk_harf(text::encode_utf8(run));
}

bool is_roman_heading(const line32& t) {
  static constexpr std::u32string_view numerals[] = {U"VIII", U"VII", U"III", U"II", U"IV", U"VI",
                                                      U"IX",   U"I",   U"V",   U"X"};
  // Example: "II. OLAYLAR" matches "II" and then needs a full stop, a blank and more text, so
  // "IV." alone and "IV.OLAYLAR" are not headings. Each numeral is tried on its own, and
  // same_letter lets "ii. olaylar" count too.
  for (const auto numeral : numerals) {
    const std::size_t end = match_at(t, 0, numeral);
    if (end == no_match || end >= t.size() || t[end] != U'.') continue;
    const std::size_t after = end + 1;
    if (after >= t.size() || !is_blank_char(t[after])) continue;
    if (skip_blanks(t, after) < t.size()) return true;
  }
  return false;
}

bool is_heading_word_line(const line32& t) {
  for (const auto heading : section_headings) {
    std::size_t end = match_at(t, 0, heading);
    if (end == no_match) continue;
    end = skip_blanks(t, end);
    // One colon after the heading is allowed: "DELİLLER :" is a heading, but "DELİLLER: tanık" is
    // not.
    if (end < t.size() && t[end] == U':') end = skip_blanks(t, end + 1);
    if (end == t.size()) return true;
  }
  return false;
}

bool starts_with_body_keyword(const line32& t) {
  return std::any_of(std::begin(body_keywords), std::end(body_keywords),
                     [&](auto keyword) { return match_at(t, 0, keyword) != no_match; });
}

// Works on the untrimmed line, so an indented "1. " is not a marker. The accepted forms are one or
// two digits followed by . ) or -, a lower-case letter followed by ), or a dash or bullet, and a
// blank must follow each. Example: "12) Kira" is a marker; "a)Kira" and "123. Kira" are not.
bool starts_with_list_marker(const line32& s) {
  std::size_t pos = 0;
  auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= U'0' && s[i] <= U'9'; };
  if (digit(0)) {
    pos = digit(1) ? 2 : 1;
    if (pos >= s.size() || (s[pos] != U'.' && s[pos] != U')' && s[pos] != U'-')) return false;
    ++pos;
  } else if (!s.empty() && ((s[0] >= U'a' && s[0] <= U'z') || s[0] == U'ç' || s[0] == U'ğ' || s[0] == U'ı' ||
                            s[0] == U'ö' || s[0] == U'ş' || s[0] == U'ü')) {
    if (s.size() < 2 || s[1] != U')') return false;
    pos = 2;
  } else if (!s.empty() && (s[0] == U'-' || s[0] == U'•')) {
    pos = 1;
  } else {
    return false;
  }
  return pos < s.size() && is_blank_char(s[pos]);
}

std::size_t utf16_units_of(std::u32string_view s) {
  std::size_t n = 0;
  for (char32_t c : s) n += text::utf16_units(c);
  return n;
}

// Gives the UTF-16 offset just past the first colon, for example 5 for "KONU: x". With no colon it
// gives the whole length plus one, so callers use it only on lines that have a colon.
std::size_t first_colon_end_utf16(const line32& s) {
  const std::size_t colon = s.find(U':');
  return utf16_units_of(std::u32string_view(s).substr(0, colon)) + 1;
}

line32 trimmed32(const line32& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank_char(s[b])) ++b;
  while (e > b && is_blank_char(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Splits on \n, \r or \r\n. A trailing line break leaves a final empty line, and empty text gives
// one empty line, so every input yields at least one entry.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Once left, top and identity are never entered again, and attachments is final.
enum class state { top, identity, body, signature, attachments };

}  // namespace

// Any value outside the enum falls back to "govde".
std::string_view satir_turu_adi(satir_turu tur) {
  switch (tur) {
    case satir_turu::bos: return "bos";
    case satir_turu::mahkeme: return "mahkeme";
    case satir_turu::etiket: return "etiket";
    case satir_turu::kimlik: return "kimlik";
    case satir_turu::bolum: return "bolum";
    case satir_turu::govde: return "govde";
    case satir_turu::madde: return "madde";
    case satir_turu::imza: return "imza";
  }
  return "govde";
}

// Any value outside the enum falls back to "sol".
std::string_view hiza_adi(hizalama h) {
  switch (h) {
    case hizalama::sol: return "sol";
    case hizalama::orta: return "orta";
    case hizalama::sag: return "sag";
    case hizalama::iki_yana: return "iki-yana";
  }
  return "sol";
}

// Closed [ ... ] segments, brackets included, are removed first. The trimmed rest must then be
// unchanged by Turkish upper-casing and hold at least one capital. Example: "KONU [ek-1]" is true,
// "Konu" is false, and "123" is false because it has no capital.
bool tamami_buyuk_harf(std::string_view utf8) {
  std::string without;
  bool closable = true;  // once no "]" follows, no later "[" can be closed either
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '[' && closable) {
      const std::size_t close = utf8.find(']', i + 1);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
      closable = false;
    }
    without += utf8[i];
  }
  const std::string_view t = text::trim(without);
  if (t.empty() || text::to_upper_tr(t) != t) return false;
  const std::u32string cs = text::decode_utf8(t);
  return std::any_of(cs.begin(), cs.end(), is_capital);
}

const satir_stili& satir_stili_of(satir_turu tur) {
  static const satir_stili table[] = {
      /* bos */ {hizalama::sol, kalinlik::yok, 0, 0, 0, false, false},
      /* mahkeme */ {hizalama::orta, kalinlik::var, 0, 0, 0, false, false},
      /* etiket */ {hizalama::sol, kalinlik::etiket, 0, 3, 0, false, false},
      /* kimlik */ {hizalama::sol, kalinlik::yok, 0, 3, 0, false, false},
      /* bolum */ {hizalama::sol, kalinlik::var, 6, 6, 0, true, false},
      /* govde */ {hizalama::iki_yana, kalinlik::yok, 0, 6, 1.25, false, false},
      /* madde */ {hizalama::iki_yana, kalinlik::yok, 0, 6, 0, false, false},
      /* imza */ {hizalama::sag, kalinlik::yok, 0, 0, 0, false, true},
  };
  // Rows are indexed by the enum value, so their order must follow satir_turu; a new kind needs a
  // row at the same place.
  return table[static_cast<int>(tur)];
}

std::vector<satir> satirlara_ayir(std::string_view text) {
  // Each raw line is kept as UTF-8 for the output and decoded once to code points for matching.
  const std::vector<std::string> raw_lines = split_lines(text);
  std::vector<line32> lines;
  lines.reserve(raw_lines.size());
  for (const auto& l : raw_lines) lines.push_back(text::decode_utf8(l));

  // The last line that holds a closing formula wins; every later non-blank line becomes signature
  // or attachment.
  std::optional<std::size_t> closing;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::any_of(std::begin(closing_formulas), std::end(closing_formulas),
                    [&](auto formula) { return contains(lines[i], formula); }))
      closing = i;

  std::vector<satir> out;
  out.reserve(lines.size());
  state st = state::top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const line32& raw = lines[i];
    const line32 t = trimmed32(raw);
    // Every line is emitted with its raw text; etiket_sonu is set only for etiket lines.
    satir line{raw_lines[i], satir_turu::govde, std::nullopt};
    const bool after_closing = closing && i > *closing;
    auto emit = [&](satir_turu tur) {
      line.tur = tur;
      out.push_back(std::move(line));
    };

    // Blank lines never change the state.
    if (t.empty()) { emit(satir_turu::bos); continue; }
    // After the closing, any line starting with E and K in either case opens the attachments, for
    // example "EKLER:" or "Ek-1".
    if (t.size() >= 2 && same_letter(t[0], U'E') && same_letter(t[1], U'K') &&
        (st == state::signature || after_closing)) {
      st = state::attachments;
      emit(satir_turu::bolum);
      continue;
    }
    // Once in attachments, every non-blank line is madde and the state never changes again.
    if (st == state::attachments) { emit(satir_turu::madde); continue; }
    if (st == state::signature || after_closing) {
      st = state::signature;
      emit(satir_turu::imza);
      continue;
    }

    // Decided on the raw line, since both label tests skip leading blanks themselves.
    const bool label = known_label(raw) || generic_label(raw);
    if (st == state::top) {
      // Before the first label, lines are mahkeme unless they read like a sentence: not all
      // capitals, more than 50 UTF-16 units, and ending in . ! or ?.
      if (!label) {
        const std::string trimmed_utf8 = text::encode_utf8(t);
        const char32_t last = t.back();
        const bool body = !tamami_buyuk_harf(trimmed_utf8) && utf16_units_of(t) > 50 &&
                          (last == U'.' || last == U'!' || last == U'?');
        emit(body ? satir_turu::govde : satir_turu::mahkeme);
        continue;
      }
      // The first label leaves top and is then classified below like any identity line.
      st = state::identity;
    }

    const bool roman = is_roman_heading(t);
    bool heading = roman || is_heading_word_line(t);
    // A heading that is also a label with text after its colon becomes a label instead. Example:
    // "I. KONU: Kira" has its colon end at 8 and a length of 13 units, which is more than 9, so it
    // becomes etiket; "I. KONU:" stays a heading.
    if (heading && label && t.find(U':') != line32::npos) {
      const std::size_t label_with_colon = first_colon_end_utf16(t);
      if (utf16_units_of(t) > label_with_colon + 1) heading = false;
    }
    if (heading) {
      // Only Roman headings and body-keyword headings move the state to body; others, such as
      // "EKLER" before the closing, leave the state as it is.
      if (roman || starts_with_body_keyword(t)) st = state::body;
      emit(satir_turu::bolum);
      continue;
    }
    if (label) {
      // In identity, a label indented by two blanks is emitted as kimlik rather than etiket.
      if (st == state::identity && raw.size() >= 2 && is_blank_char(raw[0]) && is_blank_char(raw[1])) {
        emit(satir_turu::kimlik);
        continue;
      }
      // Measured on the raw line, so leading blanks count in the offset.
      line.etiket_sonu = first_colon_end_utf16(raw);
      if (starts_with_body_keyword(t)) st = state::body;
      emit(satir_turu::etiket);
      continue;
    }
    // Every non-label line in identity is kimlik until a body heading or body-keyword label moves
    // the state on.
    if (st == state::identity) { emit(satir_turu::kimlik); continue; }
    if (starts_with_list_marker(raw)) { emit(satir_turu::madde); continue; }
    const char32_t last = t.back();
    // A short all-capital line without a closing . ; or , becomes bolum, for example "OLAYLARIN
    // ÖZETİ", and the state does not change.
    if (utf16_units_of(t) <= 90 && tamami_buyuk_harf(text::encode_utf8(t)) && last != U'.' && last != U';' &&
        last != U',') {
      emit(satir_turu::bolum);
      continue;
    }
    emit(satir_turu::govde);
  }
  return out;
}

}  // namespace doravek::udf
