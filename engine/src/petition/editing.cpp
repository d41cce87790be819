/*
 * Two editor helpers that count positions in UTF-16 units: reveal_next decides how much of a
 * target text to show next as it is revealed step by step, and find_selection finds a passage
 * again in changed text.
 */
#include "doravek/petition/editing.hpp"

#include <algorithm>
#include <string>

#include "doravek/text/utf.hpp"

namespace doravek::petition {

std::size_t reveal_next(std::string_view target, std::size_t shown, bool shown_prefix_matches, double elapsed_ms) {
  // Returns 0 before the delay; the negated form also returns 0 for NaN.
  if (!(elapsed_ms >= reveal_delay_ms)) return 0;
  const std::u16string units = text::utf8_to_utf16(target);
  if (!shown_prefix_matches) shown = 0;
  shown = std::min(shown, units.size());
  const std::size_t remaining = units.size() - shown;
  if (remaining == 0) return shown;
  // About a thirtieth of what remains, between 2 and 24 units: 300 remaining gives 10, 10 gives 2
  // and 1000 gives 24.
  const std::size_t step = std::min<std::size_t>(24, std::max<std::size_t>(2, (remaining + 29) / 30));
  std::size_t next = std::min(units.size(), shown + step);
  // A high surrogate at the edge takes its partner along.
  if (next < units.size() && next > 0 && units[next - 1] >= 0xD800 && units[next - 1] <= 0xDBFF) ++next;
  return next;
}

std::optional<std::size_t> find_selection(std::string_view text, std::string_view passage, std::size_t old_start) {
  if (passage.empty()) return std::nullopt;
  const std::u16string t = text::utf8_to_utf16(text);
  const std::u16string p = text::utf8_to_utf16(passage);
  // The old position wins if the passage still sits there; otherwise the first occurrence is used.
  if (old_start <= t.size() && t.compare(old_start, p.size(), p) == 0 && t.size() - old_start >= p.size()) return old_start;
  const std::size_t found = t.find(p);
  if (found == std::u16string::npos) return std::nullopt;
  return found;
}

}  // namespace doravek::petition
