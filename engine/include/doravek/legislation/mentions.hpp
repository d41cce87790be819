#pragma once
// The statute articles a court decision's text mentions. Decisions cite articles in two shapes:
// through the law's number ("6098 sayılı Türk Borçlar Kanunu'nun 49. maddesi") and through its
// code ("TMK'nın 166/1. maddesi", "HMK m. 355"). Case-law records keep the list as their cited
// laws; the freshness check weighs each article by how often, and where, it is mentioned.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::legislation {

// Only the opening of a decision is read: the part that cites and reasons, never the annexes.
inline constexpr std::size_t mention_scan_limit = 120000;  // UTF-16 units

// A mention counts as reasoning from this share of the scanned text on (the last 65%).
inline constexpr double reasoning_starts_at = 0.35;

struct article_mention {
  std::string law_code;    // the table's spelling; empty when the law is named only by number
  std::string law_number;  // digits; from the table when the text gave only a code
  std::string article;     // "49", "Geçici 3"; a paragraph ("166/1") is not part of it
  int mentions = 0;
  bool in_reasoning = false;
};

// Articles in order of their first mention; one entry per law number (or code) and article.
std::vector<article_mention> scan_article_mentions(std::string_view text);

}  // namespace doravek::legislation
