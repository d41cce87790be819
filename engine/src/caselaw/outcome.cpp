#include "doravek/caselaw/outcome.hpp"

#include <array>

#include "text_util.hpp"

namespace doravek::caselaw {
namespace {

struct rule {
  std::string_view first;
  std::string_view second;  // empty: the first word alone
  std::string_view key;
};

// In order; the first rule whose words both occur in the folded text decides.
constexpr std::array rules = {
    rule{"istinaf", "kaldir", "istinaf_kabul_kaldirma"},
    rule{"istinaf", "red", "istinaf_red"},
    rule{"istinaf", "kabul", "istinaf_kabul"},
    rule{"istinaf", "onama", "istinaf_onama"},
    rule{"istinaf", "bozma", "istinaf_bozma"},
    rule{"duzeltilerek", "onama", "duzeltilerek_onama"},
    rule{"duzelti", "onama", "duzeltilerek_onama"},
    rule{"kismen", "bozma", "kismen_bozma"},
    rule{"kismen", "onama", "kismen_onama"},
    rule{"kismen", "kabul", "kismen_kabul"},
    rule{"kismen", "red", "kismen_red"},
    rule{"usulden", "red", "usulden_red"},
    rule{"kaldir", "", "kaldirma"},
    rule{"duzelt", "", "duzeltme"},
    rule{"iade", "", "iade"},
    rule{"geri", "cevir", "geri_cevirme"},
    rule{"gonder", "", "gonderme"},
    rule{"tevdi", "", "tevdi"},
    rule{"gorevsizlik", "", "gorevsizlik"},
    rule{"yargi", "yeri", "yargi_yeri"},
    rule{"birlestirme", "", "birlestirme"},
    rule{"bozma", "", "bozma"},
    rule{"onama", "", "onama"},
    rule{"kabul", "", "kabul"},
    rule{"red", "", "red"},
};

struct label_entry {
  std::string_view key;
  std::string_view label;
  outcome_tone tone;
};

constexpr std::array labels = {
    label_entry{"istinaf_kabul_kaldirma", "İstinaf Kabul / Kaldırma", outcome_tone::success},
    label_entry{"istinaf_red", "İstinaf Red", outcome_tone::danger},
    label_entry{"istinaf_kabul", "İstinaf Kabul", outcome_tone::success},
    label_entry{"istinaf_onama", "İstinaf Onama", outcome_tone::info},
    label_entry{"istinaf_bozma", "İstinaf Bozma", outcome_tone::danger},
    label_entry{"duzeltilerek_onama", "Düzeltilerek Onama", outcome_tone::info},
    label_entry{"kismen_bozma", "Kısmen Bozma", outcome_tone::danger},
    label_entry{"kismen_onama", "Kısmen Onama", outcome_tone::info},
    label_entry{"kismen_kabul", "Kısmen Kabul", outcome_tone::success},
    label_entry{"kismen_red", "Kısmen Red", outcome_tone::danger},
    label_entry{"usulden_red", "Usulden Red", outcome_tone::danger},
    label_entry{"kaldirma", "Kaldırma", outcome_tone::danger},
    label_entry{"duzeltme", "Düzeltme", outcome_tone::neutral},
    label_entry{"iade", "İade", outcome_tone::neutral},
    label_entry{"geri_cevirme", "Geri Çevirme", outcome_tone::neutral},
    label_entry{"gonderme", "Gönderme", outcome_tone::neutral},
    label_entry{"tevdi", "Tevdi", outcome_tone::neutral},
    label_entry{"gorevsizlik", "Görevsizlik", outcome_tone::neutral},
    label_entry{"yargi_yeri", "Yargı Yeri Belirleme", outcome_tone::neutral},
    label_entry{"birlestirme", "Birleştirme", outcome_tone::neutral},
    label_entry{"bozma", "Bozma", outcome_tone::danger},
    label_entry{"onama", "Onama", outcome_tone::info},
    label_entry{"kabul", "Kabul", outcome_tone::success},
    label_entry{"red", "Red", outcome_tone::danger},
};

std::string folded_utf8(std::string_view text) {
  return detail::utf8(detail::fold32(text::decode_utf8(text)));
}

// Folded stems of the decisive words of a disposition and the short phrase each stands for. Word
// order inside a judgment varies ("DÜZELTİLEREK ONANMASINA", "DÜZELTİLMEK … ONANMAK"), so the
// compound forms are looked for first.
struct decisive {
  std::u32string_view stem;
  std::string_view phrase;
  bool needs_capitals;  // only when written in capitals (closing formulas share the word)
};

constexpr std::array decisive_words = {
    decisive{U"duzeltilerek onanmasina", "düzeltilerek onama", false},
    decisive{U"duzeltilmek", "düzeltilerek onama", false},
    decisive{U"kismen kabulune", "kısmen kabul", false},
    decisive{U"kismen kabulu ile", "kısmen kabul", false},
    decisive{U"kismen reddine", "kısmen red", false},
    decisive{U"kismen bozulmasina", "kısmen bozma", false},
    decisive{U"kismen onanmasina", "kısmen onama", false},
    decisive{U"usulden reddine", "usulden red", false},
    decisive{U"bozulmasina", "bozma", false},
    decisive{U"bozulmak", "bozma", false},
    decisive{U"onanmasina", "onama", false},
    decisive{U"onanmak", "onama", false},
    decisive{U"kaldirilmasina", "kaldırma", false},
    decisive{U"geri cevrilmesine", "geri çevirme", false},
    decisive{U"gorevsizlik", "görevsizlik", true},
    decisive{U"birlestirilmesine", "birleştirme", true},
    decisive{U"reddine", "red", false},
    decisive{U"kabulune", "kabul", false},
    decisive{U"iadesine", "iade", true},
    decisive{U"dusmesine", "düşme", true},
};

bool written_in_capitals(const std::u32string& s, std::size_t pos, std::size_t length) {
  int upper = 0, lower = 0;
  for (std::size_t i = pos; i < pos + length && i < s.size(); ++i) {
    if (text::is_upper_tr(s[i])) ++upper;
    else if (text::is_lower_tr(s[i])) ++lower;
  }
  return upper > 0 && lower == 0;
}

// Where the disposition begins: after the last heading "KARAR" or "HÜKÜM" line, else the last
// 2 500 characters (criminal judgments put it in their closing paragraph).
std::size_t disposition_start(const std::u32string& s, const std::u32string& folded) {
  std::size_t best = std::u32string::npos;
  std::size_t line = 0;
  while (line < s.size()) {
    std::size_t end = s.find(U'\n', line);
    if (end == std::u32string::npos) end = s.size();
    std::u32string_view l(folded.data() + line, end - line);
    while (!l.empty() && (text::is_space(l.front()) || text::is_digit(l.front()) || l.front() == U'.' || l.front() == U'I' || l.front() == U'i' || l.front() == U'v' || l.front() == U'x'))
      l.remove_prefix(1);
    while (!l.empty() && (text::is_space(l.back()) || l.back() == U':')) l.remove_suffix(1);
    if ((l == U"karar" || l == U"hukum" || l == U"sonuc" || l == U"karar sonucu") && written_in_capitals(s, line, end - line)) best = end;
    line = end + 1;
  }
  if (best != std::u32string::npos) return best;
  return s.size() > 2500 ? s.size() - 2500 : 0;
}

bool has_word(const std::u32string& folded, std::u32string_view stem, std::size_t from) {
  for (std::size_t pos = folded.find(stem, from); pos != std::u32string::npos; pos = folded.find(stem, pos + 1))
    if (pos == 0 || !detail::word_char(folded[pos - 1])) return true;
  return false;
}

}  // namespace

std::string classify_outcome(std::string_view outcome_text) {
  const std::string folded = folded_utf8(outcome_text);
  for (const auto& r : rules) {
    if (folded.find(r.first) == std::string::npos) continue;
    if (!r.second.empty() && folded.find(r.second) == std::string::npos) continue;
    return std::string(r.key);
  }
  return {};
}

std::string disposition_phrase(std::string_view judgment) {
  const std::u32string s = text::decode_utf8(judgment.substr(0, 2u << 20));
  const std::u32string folded = detail::fold32(s);
  const std::size_t from = disposition_start(s, folded);
  std::size_t best_pos = std::u32string::npos;
  std::string_view best_phrase;
  for (const auto& d : decisive_words) {
    for (std::size_t pos = folded.find(d.stem, from); pos != std::u32string::npos; pos = folded.find(d.stem, pos + 1)) {
      if (pos > 0 && detail::word_char(folded[pos - 1])) continue;
      if (d.needs_capitals && !written_in_capitals(s, pos, d.stem.size())) continue;
      // A compound ("kısmen kabulüne") starts before its last word, so it wins over it.
      if (pos < best_pos) {
        best_pos = pos;
        best_phrase = d.phrase;
      }
      break;
    }
  }
  // The formula "… BOZULMASINA, … DÜZELTİLEREK ONANMASINA" ends in an affirmation: the correction
  // is what the court decided.
  if (folded.find(U"duzeltilerek onanmasina", from) != std::u32string::npos) return "düzeltilerek onama";
  // Items that reject or accept one party's appeal, or set aside the regional court's judgment, come
  // before the reversal they lead to ("… ORTADAN KALDIRILMASINA, İlk Derece Mahkemesi kararının
  // BOZULMASINA"): a reversal anywhere in the disposition is what the court decided.
  if ((best_phrase == "red" || best_phrase == "kabul" || best_phrase == "kaldırma") && has_word(folded, U"bozulmasina", from))
    return "bozma";
  return std::string(best_phrase);
}

std::string outcome_label(std::string_view key_or_text) {
  for (const auto& l : labels)
    if (l.key == key_or_text) return std::string(l.label);
  return text::capitalize_tr(text::trim(key_or_text));
}

outcome_tone outcome_tone_of(std::string_view key) {
  for (const auto& l : labels)
    if (l.key == key) return l.tone;
  return outcome_tone::neutral;
}

std::string_view tone_name(outcome_tone tone) {
  switch (tone) {
    case outcome_tone::success: return "success";
    case outcome_tone::danger: return "danger";
    case outcome_tone::info: return "info";
    case outcome_tone::neutral: break;
  }
  return "neutral";
}

}  // namespace doravek::caselaw
