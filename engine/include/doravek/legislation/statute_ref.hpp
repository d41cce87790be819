#pragma once
// Statute references as answers write them: "TBK m. 49/2", "İİK madde 89", "6100 S. HMK m. 107".
#include <optional>
#include <string>
#include <string_view>

namespace doravek::legislation {

struct statute_ref {
  std::string raw;
  std::string law_code;                  // normalised; the table's spelling when the code is known
  std::optional<std::string> law_number;
  std::string article_number;
  std::optional<std::string> sub_part;
  std::string_view law_name;             // empty for a code the table does not hold

  // "<code> m. <article>" and "/<sub-part>" when there is one.
  std::string label() const;
};

// White space removed, Turkish upper case, the dotted spellings of İİK and a trailing full stop
// dropped, then the table's spelling when it knows the code.
std::string normalise_law_code(std::string_view code);

// The whole token must be one reference: an optional law number with "S.", a code, an optional
// "m."/"madde", the article number and an optional sub-part after "/" or "-".
std::optional<statute_ref> parse_statute_ref(std::string_view token);

}  // namespace doravek::legislation
