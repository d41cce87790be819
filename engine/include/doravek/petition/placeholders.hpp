#pragma once
// The blanks a drafted petition leaves for the lawyer: "[" + two or more of A–Z, Ç Ğ İ Ö Ş Ü,
// digits and "_" + "]". One scanner serves the highlight on the page, the question asked before
// printing or sending, and the review's finding, so the three never disagree.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::petition {

struct placeholder {
  std::size_t start;  // UTF-16 position of "["
  std::size_t end;    // UTF-16 position after "]"
  std::string field;  // the text between the brackets, e.g. "DAVACI_ADI"
};

// Every occurrence, in order.
std::vector<placeholder> find_placeholders(std::string_view text);

// Distinct fields in order of first appearance.
std::vector<std::string> distinct_placeholders(std::string_view text);

// The field as shown to the lawyer: plain lower case (I → i, not ı: the letters are field names,
// not Turkish words) and "_" as a space. "TARIH" → "tarih", "DAVACI_ADI" → "davaci adi".
std::string shown_name(std::string_view field);

}  // namespace doravek::petition
