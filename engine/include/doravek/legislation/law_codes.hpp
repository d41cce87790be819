#pragma once
// The law codes the product knows: abbreviation, name and, where it has one, the law's number.
// One list for answer rendering, statute search, Gazette alerts and the decision freshness check;
// codes are matched without regard to letter case (Turkish rules, dotted and dotless i alike), so
// "İŞK", "işk" and "IŞK" all find `İşK`.
#include <optional>
#include <span>
#include <string_view>

namespace doravek::legislation {

struct law_code {
  std::string_view code;  // as written in the product ("İşK", "SPKn")
  std::string_view name;
  int number;             // 0 when the law is named without a number
  bool in_text;           // recognised as a bare reference in running text ("MK" is only an alias)
  bool in_decisions;      // looked for in court decisions' texts when their cited articles are read
};

std::span<const law_code> law_codes();

// The entry whose code equals `code` ignoring case; nothing for an unknown code.
const law_code* find_law_code(std::string_view code);

// The first entry with this law number (the shown spelling: TMK before MK); nothing for 0 or an
// unknown number.
const law_code* find_law_by_number(int number);

// Turkish lower case with the dotless i read as i: the key codes are compared by.
char32_t fold_code_char(char32_t c);

}  // namespace doravek::legislation
