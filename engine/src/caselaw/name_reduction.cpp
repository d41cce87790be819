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

}  // namespace

reduced_text reduce_private_names(std::string_view text) {
  // A masker of its own: it learns nothing of the user's map and is dropped after the text.
  masking::masker m;
  if (m.mask(text).count == 0) return {std::string(text), 0};
  learn_relatives(m, text);
  const masking::mask_result masked = m.mask(text);
  std::unordered_map<std::string, std::string> replacement;
  int names = 0;
  for (const auto& e : m.entries()) {
    const auto* category = masking::find_category(e.category);
    const bool person = category && category->person;
    replacement[e.placeholder] = person ? initials(e.value) : e.value;
  }
  // Each placeholder occurrence stands for one name written in the text.
  std::string out;
  out.reserve(masked.text.size());
  std::size_t pos = 0;
  while (pos < masked.text.size()) {
    const std::size_t open = masked.text.find('[', pos);
    if (open == std::string::npos) break;
    const std::size_t close = masked.text.find(']', open);
    if (close == std::string::npos || close - open > 40) {
      out.append(masked.text, pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    const auto found = replacement.find(masked.text.substr(open, close + 1 - open));
    out.append(masked.text, pos, open - pos);
    if (found == replacement.end()) {
      out.append(masked.text, open, close + 1 - open);
    } else {
      out += found->second;
      const std::string category = masked.text.substr(open + 1, masked.text.find_last_of('_', close) - open - 1);
      const auto* info = masking::find_category(category);
      if (info && info->person) ++names;
    }
    pos = close + 1;
  }
  out.append(masked.text, pos, std::string::npos);
  return {std::move(out), names};
}

}  // namespace doravek::caselaw
