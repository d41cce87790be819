#include "doravek/legislation/decision_articles.hpp"

#include <algorithm>

#include "doravek/legislation/law_codes.hpp"
#include "doravek/legislation/mentions.hpp"
#include "doravek/legislation/statute_ref.hpp"

namespace doravek::legislation {
namespace {

struct procedural_list {
  std::string_view law_number;
  std::initializer_list<int> articles;
};

const procedural_list procedural[] = {
    {"5271", {286, 288, 289, 291, 294, 302, 303, 304, 307, 308, 309, 311}},
    {"1412", {305, 317, 321, 322, 323, 326}},
    {"6100", {341, 342, 343, 345, 346, 349, 350, 352, 353, 355, 361, 362, 366, 369, 370, 371, 373}},
    {"1086", {427, 428, 429, 432, 438, 440}},
    {"2004", {363, 364, 365, 366}},
    {"2577", {45, 46, 48, 49, 50, 54}},
    {"5320", {8}},
    {"6217", {30}},
};

constexpr int max_extra_mentions = 3;

int score_of(const decision_article& a) {
  int score = a.cited ? 2 : 0;
  score += std::clamp(a.mentions - 1, 0, max_extra_mentions);
  if (a.in_reasoning) score += 1;
  if (is_procedural_article(a.law_number, a.article)) score -= 1;
  return score;
}

}  // namespace

bool is_procedural_article(std::string_view law_number, std::string_view article) {
  for (const auto& list : procedural) {
    if (list.law_number != law_number) continue;
    for (const int number : list.articles)
      if (std::to_string(number) == article) return true;
  }
  return false;
}

std::vector<decision_article> decision_articles(std::span<const std::string> cited_laws, std::string_view text) {
  std::vector<decision_article> out;
  auto find = [&out](const std::string& number, const std::string& code, const std::string& article) {
    return std::find_if(out.begin(), out.end(), [&](const decision_article& a) {
      const bool same_law = number.empty() || a.law_number.empty() ? a.law_code == code : a.law_number == number;
      return same_law && a.article == article;
    });
  };
  for (const std::string& raw : cited_laws) {
    const auto ref = parse_statute_ref(raw);
    if (!ref) continue;
    std::string number = ref->law_number.value_or("");
    if (number.empty())
      if (const law_code* known = find_law_code(ref->law_code); known && known->number) number = std::to_string(known->number);
    std::string code = ref->law_code;
    if (const law_code* shown = find_law_by_number(std::atoi(number.c_str()))) code = shown->code;
    if (find(number, code, ref->article_number) != out.end()) continue;
    decision_article a;
    a.law_code = code;
    a.law_number = number;
    a.article = ref->article_number;
    a.cited = true;
    out.push_back(std::move(a));
  }
  for (const article_mention& m : scan_article_mentions(text)) {
    auto it = find(m.law_number, m.law_code, m.article);
    if (it == out.end()) {
      decision_article a;
      a.law_code = m.law_code;
      a.law_number = m.law_number;
      a.article = m.article;
      out.push_back(std::move(a));
      it = out.end() - 1;
    }
    it->mentions += m.mentions;
    it->in_reasoning = it->in_reasoning || m.in_reasoning;
  }
  for (decision_article& a : out) {
    a.score = score_of(a);
    a.determinative = a.score >= determinative_score;
  }
  return out;
}

}  // namespace doravek::legislation
