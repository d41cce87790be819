#pragma once
// `morun-dilekce`: petitions and contracts drafted and revised through the language model, and the
// rewrite of a selected passage.
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app.hpp"

namespace doravek::backend::petition {

bool is_petition_function(const std::string& name);
void serve_petition_function(app& a, const request_identity& who, const nlohmann::json& body, httplib::Response& res);

}  // namespace doravek::backend::petition
