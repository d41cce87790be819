#pragma once
// `morun-search`: one server function for the searches of the workspace, chosen by the body's
// `type`. Each type is one line of the table in search_function.cpp.
#include <string>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app.hpp"

namespace doravek::backend::search {

// True when `name` is `morun-search` and the answer was written.
bool handle_function(app& a, const request_identity& who, const std::string& name, const nlohmann::json& body,
                     httplib::Response& res);

}  // namespace doravek::backend::search
