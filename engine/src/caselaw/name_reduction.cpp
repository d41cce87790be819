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

reduced_text reduce_private_names(std::string_view text) {
  // A masker of its own: it learns nothing of the user's map and is dropped after the text.
  masking::masker m;
  const masking::mask_result masked = m.mask(text);
  if (masked.count == 0) return {std::string(text), 0};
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
