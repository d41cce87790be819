#pragma once
// The pure parts of the document deadline scan and of the rule suggestions for an answer: the cache
// key of a text, whether a text is worth sending, and which rules an answer talks about.
#include <string>
#include <string_view>
#include <vector>

#include "doravek/deadlines/rules.hpp"

namespace doravek::deadlines {

// djb2 over the UTF-16 code units, kept to 32 bits, in base 36, then ":" and the length in units —
// the same key the interface computes on the JavaScript string.
std::string text_hash(std::string_view utf8);

// At least 200 UTF-16 units once the white space at both ends is removed.
bool worth_scanning(std::string_view utf8);

// Up to four rules an answer (and, after it, the question) refers to, best first.
std::vector<const deadline_rule*> suggest_rules_for_answer(std::string_view answer,
                                                           std::string_view question);

}  // namespace doravek::deadlines
