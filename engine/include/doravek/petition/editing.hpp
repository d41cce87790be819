#pragma once
// Small rules of the draft page: how much more of a streaming draft to reveal on a display frame,
// and where a selected passage is found again when its rewrite comes back.
#include <cstddef>
#include <optional>
#include <string_view>

namespace doravek::petition {

// How many UTF-16 units of `target` to show after this frame, given `shown` units were visible
// and `elapsed_ms` have passed since the draft began to stream. Nothing for the first 1,250 ms;
// then min(24, max(2, ceil(remaining / 30))) more units a frame, never ending inside a surrogate
// pair. `shown_prefix_matches` false (the new text does not extend what is shown) starts again
// from the beginning.
std::size_t reveal_next(std::string_view target, std::size_t shown, bool shown_prefix_matches, double elapsed_ms);

inline constexpr double reveal_delay_ms = 1'250;

// The UTF-16 position of `passage` in `text`: at `old_start` when it is still there, else its
// first occurrence; nothing when it is gone (or empty).
std::optional<std::size_t> find_selection(std::string_view text, std::string_view passage, std::size_t old_start);

}  // namespace doravek::petition
