// Decision texts come from outside: any bytes must scan without crashing; every mention must lie
// inside the text, in order, name at least one half, and a label made from it must scan back to
// the same numbers. The disposition and title readers take the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doravek/caselaw/case_numbers.hpp"
#include "doravek/caselaw/decision_fields.hpp"
#include "doravek/caselaw/outcome.hpp"
#include "doravek/text/utf.hpp"

namespace {

bool numbered(std::string_view half) {
  const std::size_t slash = half.find('/');
  if (half.empty()) return true;
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == half.size()) return false;
  for (std::size_t i = 0; i < half.size(); ++i)
    if (i != slash && (half[i] < '0' || half[i] > '9')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t length = doravek::text::utf16_length(text);
  std::size_t previous = 0;
  for (const auto& m : doravek::caselaw::scan_case_numbers(text)) {
    if (m.start > m.end || m.end > length || m.start < previous) std::abort();
    previous = m.start;
    if (m.esas.empty() && m.karar.empty()) std::abort();
    if (!numbered(m.esas) || !numbered(m.karar)) std::abort();
    const std::string label = doravek::caselaw::case_number_label(m.esas, m.karar);
    const auto again = doravek::caselaw::scan_case_numbers(label);
    if (again.size() != 1 || again[0].esas != m.esas || again[0].karar != m.karar) std::abort();
  }
  if (doravek::caselaw::decision_title(text).size() > 4 * 120) std::abort();
  (void)doravek::caselaw::disposition_phrase(text);
  (void)doravek::caselaw::closing_date(text);
  return 0;
}
