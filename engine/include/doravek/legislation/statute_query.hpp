#pragma once
// A statute search query as the search runs it. Lawyers type both references ("TBK 344",
// "HMK m. 355/1", "6100 sayılı Kanun'un 345. maddesi") and plain questions ("kiracı kira bedelini
// ödemezse"); references are looked up directly and go first, questions become word prefixes in
// folded form ("kiracı" → "kirac*") that the ranked full-text search matches in any inflection.
// Queries may also be whole documents (attachments, case context, up to 150 000 characters): they
// are reduced to a bounded set of key terms first.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::legislation {

struct explicit_reference {
  std::string law_code;    // the table's spelling, or as written for an unknown code; may be empty
  std::string law_number;  // digits; empty when only a code was written and the table has none
  std::string article;     // "344", "Geçici 3"
};

struct statute_query {
  std::vector<explicit_reference> references;  // in order of appearance, without repeats
  // Folded words; a trailing '*' marks a prefix ("kirac*"), short words match whole ("adi").
  std::vector<std::string> terms;
};

inline constexpr std::size_t max_query_terms = 24;
inline constexpr std::size_t max_query_references = 20;

// Masking placeholders ("[MUVEKKIL_1]") dropped, white space collapsed; a text longer than
// `reduced_query_limit` UTF-16 units becomes its statute references followed by its most frequent
// content words (at most `max_key_terms`), in order of first appearance.
inline constexpr std::size_t reduced_query_limit = 1000;
inline constexpr std::size_t max_key_terms = 40;
std::string reduce_query(std::string_view text);

statute_query plan_statute_query(std::string_view query);

}  // namespace doravek::legislation
