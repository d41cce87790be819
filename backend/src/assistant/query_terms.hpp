#pragma once
// What a masked question asks for, read for retrieval: the articles it names outright ("HMK 127",
// "TBK m. 315/1", "6100 sayılı Kanun'un 345. maddesi") and the search terms of its words. Terms are
// folded (Turkish lower case, marks stripped: the form the indexes hold) and cut to their first five
// letters, a prefix that catches a Turkish word's inflected forms; placeholders of the masking
// ([AD_1], [TC_KIMLIK_2]) and everyday filler words are left out, and a few everyday phrases add the
// words the statutes use for the same thing ("ev sahibi" → "kiraya veren").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::backend::assistant {

struct named_article {
  std::string law;      // as written: a code ("TBK", "hmk") or a law number ("6100")
  bool by_number = false;
  std::string article;  // "315"
};

struct search_term {
  std::string prefix;   // folded, letters and digits only: safe inside a text-search query
  bool from_question = true;  // false: from an attachment or case-context block
  bool expansion = false;     // added for an everyday phrase
  // The question's clauses (split at punctuation) that hold the term, one bit each; a question
  // about two things ("the tenant does not pay; and the traffic accident?") is matched clause by
  // clause where the whole would be too broad. Clauses past the 31st share the last bit.
  std::uint32_t clauses = 0;
};

struct question_terms {
  std::vector<named_article> named;
  std::vector<search_term> terms;  // distinct prefixes, question terms first
};

// The question is the text before the first attachment or context block; only the first
// `max_scan` bytes of the whole text are read, so a pasted book costs no more than a page.
question_terms read_question(std::string_view masked_query, std::size_t max_scan = 60000);

// The folded words of `text` (letters and digits), for matching passages against terms.
std::vector<std::string> folded_words(std::string_view text);

}  // namespace doravek::backend::assistant
