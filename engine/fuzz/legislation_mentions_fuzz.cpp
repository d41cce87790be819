// Decision texts come from outside: any bytes must scan without crashing, every mention found
// must name an article of at most four digits (and "Geçici "), and counts must add up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doravek/legislation/decision_articles.hpp"
#include "doravek/legislation/mentions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& m : doravek::legislation::scan_article_mentions(text)) {
    std::string_view article = m.article;
    if (article.starts_with("Geçici ")) article.remove_prefix(std::string_view("Geçici ").size());
    if (article.empty() || article.size() > 4 || m.mentions < 1) std::abort();
  }
  const std::string cited[] = {text.substr(0, 24), "HMK m. 355"};
  for (const auto& a : doravek::legislation::decision_articles(cited, text))
    if (a.determinative != (a.score >= doravek::legislation::determinative_score)) std::abort();
  return 0;
}
