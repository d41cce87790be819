#pragma once
// Which statute articles a court decision rests on, and how firmly. A decision's cited-law list
// and its own text name the articles; an article the decision truly turns on is listed, named
// more than once and named again in the reasoning, while appeal-procedure articles appear in
// almost every decision and say nothing about its substance.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::legislation {

struct decision_article {
  std::string law_code;
  std::string law_number;  // digits; empty when neither the reference nor the table gives one
  std::string article;
  int mentions = 0;        // in the text's first 120 000 UTF-16 units
  bool cited = false;      // in the decision's cited-law list
  bool in_reasoning = false;
  int score = 0;
  bool determinative = false;  // score of at least 2
};

inline constexpr int determinative_score = 2;

// Appeal and procedure articles that nearly every decision names (CMK 289, HMK 355, …).
bool is_procedural_article(std::string_view law_number, std::string_view article);

// Cited articles first, in list order, then those only the text names, in order of first mention.
// Entries of the cited list that are not statute references are skipped.
std::vector<decision_article> decision_articles(std::span<const std::string> cited_laws, std::string_view text);

}  // namespace doravek::legislation
