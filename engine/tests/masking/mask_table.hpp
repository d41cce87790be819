// What the masking tables share: a row of text in and masked text out, masked by a fresh masker so
// that no row learns a name from another.
#pragma once

#include <string>

#include "doravek/masking/masking.hpp"

namespace doravek::masking::testing {

struct case_row {
  const char* input;
  const char* expected;
};

inline std::string masked(const std::string& text) {
  masker m;
  return m.mask(text).text;
}

}  // namespace doravek::masking::testing
