#include "doravek/legislation/article_order.hpp"

#include <algorithm>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::legislation {
namespace {

// Key layout: group × 10⁸ + number × 10⁴ + place after the base article (0–9999).
constexpr std::int32_t group_step = 100000000;
constexpr std::int32_t number_step = 10000;
constexpr std::int32_t max_number = 9999;

enum group : std::int32_t { main_articles = 0, additional = 1, temporary = 2, unknown = 3 };

bool starts_with_word(std::string_view folded, std::string_view word) {
  return folded.starts_with(word) && (folded.size() == word.size() || folded[word.size()] == ' ');
}

}  // namespace

std::int32_t article_order_key(std::string_view article) {
  const std::string folded = text::fold(article);
  std::string_view rest = folded;
  std::int32_t g = main_articles;
  bool repeated = false;
  for (const auto& [word, kind] : {std::pair{std::string_view("ek"), additional},
                                    std::pair{std::string_view("gecici"), temporary}}) {
    if (starts_with_word(rest, word)) {
      g = kind;
      rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    }
  }
  if (starts_with_word(rest, "mukerrer")) {
    repeated = true;
    rest.remove_prefix(std::min(rest.size(), std::string_view("mukerrer").size() + 1));
  }
  std::size_t digits = 0;
  std::int32_t number = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
    number = std::min(max_number, number * 10 + (rest[digits] - '0'));
    ++digits;
  }
  if (digits == 0) return unknown * group_step;
  rest.remove_prefix(digits);
  // After the base: "/A" or "A" letters (1–26 × 10), "Mükerrer" (5000), anything else (9000).
  std::int32_t place = 0;
  while (!rest.empty() && (rest.front() == '/' || rest.front() == ' ' || rest.front() == '-')) rest.remove_prefix(1);
  if (repeated) place = 5000;
  if (!rest.empty()) {
    const char c = rest.front();
    place += c >= 'a' && c <= 'z' ? (c - 'a' + 1) * 10 : 9000;
  }
  return g * group_step + number * number_step + std::min(place, max_number);
}

int compare_articles(std::string_view a, std::string_view b) {
  const std::int32_t ka = article_order_key(a), kb = article_order_key(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace doravek::legislation
