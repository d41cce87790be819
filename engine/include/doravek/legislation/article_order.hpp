#pragma once
// Articles in the order a law is read: main articles by number ("2" before "10"), a lettered or
// "Mükerrer" article right after its base ("183", "183/A", "Mükerrer 183", "184"), then the
// additional ("Ek") and the temporary ("Geçici") articles, each by number. Text order would put
// "10" before "2" and "Geçici 1" before "Ek 1".
#include <cstdint>
#include <string_view>

namespace doravek::legislation {

// A key that sorts articles of one law in reading order; fits a 32-bit integer. Article labels
// the rule does not know ("Son madde") come last, after the temporary articles.
std::int32_t article_order_key(std::string_view article);

// Negative, zero or positive as `a` reads before, with or after `b`; equal keys fall back to the
// labels' text order so the order is total.
int compare_articles(std::string_view a, std::string_view b);

}  // namespace doravek::legislation
