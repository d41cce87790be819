// Where JSON crosses into the engine from page script or the command line. Text from outside is
// measured before it is parsed (deep nesting would exhaust the stack) and parsed without throwing;
// whatever is not acceptable JSON arrives as null, which every reader already treats as "nothing
// given". Results leave with invalid UTF-8 replaced rather than throwing mid-call.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "doravek/json_depth.hpp"

namespace doravek::boundary {

inline constexpr int max_json_depth = 64;

inline nlohmann::json parse(const std::string& text) {
  if (json_nesting_exceeds(text, max_json_depth)) return nullptr;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  return value.is_discarded() ? nlohmann::json() : value;
}

inline std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace doravek::boundary
