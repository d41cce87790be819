/*
 * Puts back percent signs that stand misread, as one of misread_signs, directly before a number in
 * a context that points to a rate. yuzde_onar runs two narrow passes over the whole text. The
 * first looks before a rate suffix or the word "oran", the second after a word beginning with
 * "oran". Only if either pass replaced something does a broader pass run sentence by sentence.
 * That pass needs a rate-related word in the sentence and rejects numbers followed by a unit or
 * preceded by a reference word. Every pass shares rewrite, which replaces only the sign and keeps
 * the number.
 */
#include "doravek/office/percent_repair.hpp"

#include <algorithm>
#include <vector>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::office {
namespace {

// In the order they are tried: the two-character readings before the single characters.
constexpr std::u16string_view misread_signs[] = {u"96", u"94", u"90", u"46", u"44", u"9",
                                                 u"6",  u"4",  u"“",  u"”",  u"\"", u"*"};

// These predicates return false past the end, so callers can look ahead without bounds checks.
bool is_digit(std::u16string_view s, std::size_t i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; }
bool is_letter(std::u16string_view s, std::size_t i) { return i < s.size() && text::is_letter(s[i]); }
bool is_space(std::u16string_view s, std::size_t i) { return i < s.size() && text::is_space(s[i]); }
bool one_of(std::u16string_view s, std::size_t i, std::u16string_view set) {
  return i < s.size() && set.find(s[i]) != std::u16string_view::npos;
}
std::size_t skip_spaces(std::u16string_view s, std::size_t i) {
  while (is_space(s, i)) ++i;
  return i;
}

// Lowers unit by unit, keeping the length, so positions in the lowered copy match positions in the
// original.
std::u16string lower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(text::lower_tr(c));
  return out;
}

bool starts_with_any(std::u16string_view s, std::initializer_list<std::u16string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::u16string_view w) { return s.starts_with(w); });
}

// Where a number of the first pass may end: two digits, or one or two digits, a comma and one or two
// digits, in the order a regular expression would try them.
std::vector<std::size_t> first_pass_number_ends(std::u16string_view s, std::size_t at) {
  // For "12,5" at `at`, this yields at+2 and then at+4: the two-digit reading is offered first and
  // "12,5" only if it is refused.
  std::vector<std::size_t> ends;
  if (is_digit(s, at) && is_digit(s, at + 1)) ends.push_back(at + 2);
  for (const std::size_t whole : {2, 1}) {
    // The two-digit whole part needs both digits.
    if (whole == 2 && !(is_digit(s, at) && is_digit(s, at + 1))) continue;
    if (!is_digit(s, at)) continue;
    const std::size_t comma = at + whole;
    if (!one_of(s, comma, u",")) continue;
    for (const std::size_t fraction : {2, 1}) {
      bool digits = true;
      for (std::size_t k = 0; k < fraction; ++k) digits = digits && is_digit(s, comma + 1 + k);
      if (digits) ends.push_back(comma + 1 + fraction);
    }
  }
  return ends;
}

// A misread sign at `at` followed by a number; returns the number's end, or 0.
template <typename NumberEnds, typename Accept>
std::size_t match_sign(std::u16string_view s, std::size_t at, NumberEnds number_ends, Accept accept) {
  // Longer signs come first, so in "9650lik" the sign "96" with the number "50" is tried before
  // "9" with "65".
  for (const auto sign : misread_signs) {
    if (!s.substr(at).starts_with(sign)) continue;
    // Candidate ends are tried in order, and the first one `accept` allows wins.
    for (const std::size_t end : number_ends(s, at + sign.size()))
      if (accept(at + sign.size(), end)) return end;
  }
  return 0;
}

// `replaced` lets yuzde_onar decide whether the sentence pass runs at all.
struct pass_result {
  std::u16string text;
  int replaced = 0;
};

// Scans left to right; `find` tells whether a sign starts at a position and where its match ends,
// `replace` whether that match is changed. Matches do not overlap.
template <typename Find, typename Replace>
pass_result rewrite(std::u16string_view s, Find find, Replace replace) {
  pass_result out;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < s.size();) {
    std::size_t sign_end = 0;
    // `find` returns 0 for no match, and sets sign_end to where the number begins.
    const std::size_t end = find(at, sign_end);
    if (!end) {
      ++at;
      continue;
    }
    // A replacement copies the text up to the sign and adds '%'. Moving `copied` to sign_end drops
    // the sign, and the number is copied later.
    if (replace(at, sign_end, end)) {
      out.text.append(s.substr(copied, at - copied));
      out.text += u'%';
      copied = sign_end;
      ++out.replaced;
    }
    // A refused match still consumes its number, so later matches never start inside it.
    at = end;
  }
  out.text.append(s.substr(copied));
  return out;
}

pass_result before_suffix(std::u16string_view s) {
  return rewrite(
      s,
      [&](std::size_t at, std::size_t& sign_end) -> std::size_t {
        // A sign right after a digit or one of ".,%/" would sit inside a longer number or ratio.
        if (at > 0 && (is_digit(s, at - 1) || one_of(s, at - 1, u".,%/"))) return 0;
        return match_sign(s, at, first_pass_number_ends, [&](std::size_t number, std::size_t end) {
          // The number must be complete, not followed by more digits or a comma.
          if (is_digit(s, end) || one_of(s, end, u",")) return false;
          std::size_t i = skip_spaces(s, end);
          // Allows spaces and an optional apostrophe, so "9620'lik" becomes "%20'lik".
          if (one_of(s, i, u"'’")) i = skip_spaces(s, i + 1);
          // The suffix check is case-sensitive and runs on the original text.
          if (!starts_with_any(s.substr(i), {u"lık", u"lik", u"lığ", u"liğ", u"oran"})) return false;
          sign_end = number;
          return true;
        });
      },
      [](std::size_t, std::size_t, std::size_t) { return true; });
}

pass_result after_rate_word(std::u16string_view s) {
  // The preceding word is checked in the lowered copy, so "Oranı" counts as well as "oranı".
  const std::u16string lowered = lower(s);
  return rewrite(
      s,
      [&](std::size_t at, std::size_t& sign_end) -> std::size_t {
        // Only where white space follows a word that begins with "oran".
        if (at == 0 || !is_space(s, at - 1)) return 0;
        std::size_t word_end = at;
        while (word_end > 0 && is_space(s, word_end - 1)) --word_end;
        std::size_t word_begin = word_end;
        while (word_begin > 0 && is_letter(s, word_begin - 1)) --word_begin;
        if (!std::u16string_view(lowered).substr(word_begin, word_end - word_begin).starts_with(u"oran")) return 0;
        return match_sign(s, at, first_pass_number_ends, [&](std::size_t number, std::size_t end) {
          // Refuses numbers followed by a digit or '/'. A comma is allowed here, since the comma
          // readings are already among the candidate ends.
          if (is_digit(s, end) || one_of(s, end, u"/")) return false;
          sign_end = number;
          return true;
        });
      },
      [](std::size_t, std::size_t, std::size_t) { return true; });
}

bool mentions_a_rate(std::u16string_view lowered) {
  for (const std::u16string_view word :
       {u"oran", u"maluliyet", u"malûliyet", u"çalışma gücü", u"kusur", u"faiz", u"indirim", u"artış", u"hisse",
        u"vergi", u"kdv", u"kesinti", u"yüzde", u"pay", u"payı", u"payi"})
    if (lowered.find(word) != std::u16string_view::npos) return true;
  // "zam" counts only as a whole word, with no letter on either side: "zam," counts, "zammı" does
  // not.
  for (std::size_t at = lowered.find(u"zam"); at != std::u16string_view::npos; at = lowered.find(u"zam", at + 1))
    if (!is_letter(lowered, at + 3) && (at == 0 || !is_letter(lowered, at - 1))) return true;
  return false;
}

// Prefix matching, so "ay" also accepts any word starting with it; callers pass only 14 units
// after the number.
bool unit_follows(std::u16string_view lowered_after) {
  const std::size_t i = skip_spaces(lowered_after, 0);
  return starts_with_any(lowered_after.substr(i),
                         {u"tl", u"lira", u"kuruş", u"gün", u"ay", u"aylık", u"yıl", u"adet", u"sayılı", u"m2", u"m²",
                          u"metre", u"km", u"cm", u"mm", u"kg", u"ton", u"lt", u"litre", u"$", u"€", u"dolar",
                          u"euro", u"avro", u"kişi", u"saat", u"dakika", u"sayfa", u"numaralı", u"no", u"sıra"});
}

// Trailing spaces are stripped and words are matched as suffixes, so "no" also matches any word
// ending in it.
bool reference_precedes(std::u16string_view lowered_before) {
  std::size_t end = lowered_before.size();
  while (end > 0 && is_space(lowered_before, end - 1)) --end;
  const std::u16string_view before = lowered_before.substr(0, end);
  for (const std::u16string_view word : {u"madde", u"md.", u"m.", u"no", u"no:", u"sayı", u"esas", u"karar", u"e.",
                                         u"k.", u"dosya", u"hesap", u"iban", u"tc", u"t.c."})
    if (before.ends_with(word)) return true;
  return false;
}

std::u16string repair_sentence(std::u16string_view s) {
  const std::u16string lowered = lower(s);
  // Sentences with no rate-related word come back unchanged.
  if (!mentions_a_rate(lowered)) return std::u16string(s);
  // This pass accepts only exactly two digits, with no decimal readings.
  const auto two_digits = [](std::u16string_view t, std::size_t at) {
    return is_digit(t, at) && is_digit(t, at + 1) ? std::vector<std::size_t>{at + 2} : std::vector<std::size_t>{};
  };
  return rewrite(
             s,
             [&](std::size_t at, std::size_t& sign_end) -> std::size_t {
               // The sign must not touch a preceding letter, digit or one of ".,/%".
               if (at > 0 && (is_letter(s, at - 1) || is_digit(s, at - 1) || one_of(s, at - 1, u".,/%"))) return 0;
               return match_sign(s, at, two_digits, [&](std::size_t number, std::size_t end) {
                 if (is_digit(s, end) || one_of(s, end, u"/%")) return false;
                 // Refuses decimals such as "9650,5" or "9650.5".
                 if (one_of(s, end, u".,") && is_digit(s, end + 1)) return false;
                 sign_end = number;
                 return true;
               });
             },
             [&](std::size_t at, std::size_t, std::size_t end) {
               const std::u16string_view l = lowered;
               // Looks 14 lowered units to each side, clamped at the sentence start.
               const std::size_t from = at >= 14 ? at - 14 : 0;
               return !unit_follows(l.substr(end, 14)) && !reference_precedes(l.substr(from, at - from));
             })
      .text;
}

// Sentences end at ".", ";", "!" or "?" before white space, at a blank line, or at the end.
std::u16string repair_sentences(std::u16string_view s) {
  std::u16string out;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::size_t end = 0;
    // The punctuation stays with its sentence; the following white space begins the next piece.
    if (one_of(s, i, u".;!?") && is_space(s, i + 1)) {
      end = i + 1;
    } else if (s[i] == u'\n') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != u'\n' && is_space(s, j)) ++j;
      // A blank line is a newline followed only by white space up to another newline; the sentence
      // ends before the first newline.
      if (j < s.size() && s[j] == u'\n') end = i;
    }
    // end > begin stops empty pieces.
    if (end && end > begin) {
      out += repair_sentence(s.substr(begin, end - begin));
      begin = end;
    }
  }
  // The pieces are joined back in order, so only replaced signs change the text.
  out += repair_sentence(s.substr(begin));
  return out;
}

}  // namespace

std::string yuzde_onar(std::string_view utf8) {
  const std::u16string original = text::utf8_to_utf16(utf8);
  const pass_result suffixed = before_suffix(original);
  // The second pass works on the first pass's output.
  const pass_result rated = after_rate_word(suffixed.text);
  // The input is returned byte for byte when neither narrow pass found anything, so the sentence
  // pass never runs on its own.
  if (suffixed.replaced + rated.replaced == 0) return std::string(utf8);
  return text::utf16_to_utf8(repair_sentences(rated.text));
}

}  // namespace doravek::office
