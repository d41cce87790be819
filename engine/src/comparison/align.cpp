#include "align.hpp"

#include <algorithm>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::comparison::detail {

std::vector<step> align(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  const std::size_t n = a.size(), m = b.size(), width = m + 1;
  std::vector<std::uint16_t> table((n + 1) * width, 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return table[i * width + j]; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = a[i] == b[j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::vector<step> steps;
  steps.reserve(n + m);
  std::size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      steps.push_back(step::eq);
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      steps.push_back(step::del);
      ++i;
    } else {
      steps.push_back(step::ins);
      ++j;
    }
  }
  steps.insert(steps.end(), n - i, step::del);
  steps.insert(steps.end(), m - j, step::ins);
  return steps;
}

std::uint32_t interner::id(std::string key) {
  return m_ids.emplace(std::move(key), static_cast<std::uint32_t>(m_ids.size())).first->second;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t here = pos;
    if (text::is_space(text::next_code_point(text, pos))) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, here - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = here;
    }
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

std::string normalise_word(std::string_view word) { return text::to_lower_tr(word); }

}  // namespace doravek::comparison::detail
