// nlohmann's parser recurses once per bracket, so text from outside is measured before it is parsed:
// a few megabytes of "[" would otherwise exhaust the stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace doravek {

// Whether brackets outside strings nest deeper than `limit`; stops at the first level over it.
// Expects text without comments (a bracket inside a comment would count).
inline bool json_nesting_exceeds(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace doravek
