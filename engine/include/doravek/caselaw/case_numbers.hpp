#pragma once
// Case and decision numbers as Turkish judgments write them: "2019/1234 E., 2021/567 K.",
// "E. 2019/1234, K. 2021/567", "Esas No: 2019/1234 Karar No: 2021/567", "2005/54 Esas ve 2006/389
// Karar", "2009/663 (E) ve 2010/384 (K)", with blanks allowed around the slash.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::caselaw {

struct case_number_ref {
  std::string esas;    // "2019/1234"; empty when only a decision number was named
  std::string karar;   // "2021/567"; empty when only a case number was named
  std::size_t start;   // UTF-16 offsets of the whole mention
  std::size_t end;
};

// Every mention in order. Texts longer than `max_bytes` are read only up to it.
std::vector<case_number_ref> scan_case_numbers(std::string_view text, std::size_t max_bytes = 4u << 20);

// "E. 2019/1234, K. 2021/567" (either half alone when the other is empty).
std::string case_number_label(std::string_view esas, std::string_view karar);

}  // namespace doravek::caselaw
