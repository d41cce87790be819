#pragma once
// The case-law server functions: `morun-search` for the decision archive, `morun-think` (the first
// progress step's text), `morun-chat` (questions about chosen decisions) and `morun-ozet` (a
// decision's summary).
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"

namespace doravek::backend::caselaw {

// True when `name` is one of these functions and the answer was written.
bool handle_function(app& a, const request_identity& who, const std::string& name, const nlohmann::json& body,
                     httplib::Response& res);

}  // namespace doravek::backend::caselaw
