#pragma once
// The Turkish instructions the drafting model works under, one per kind of request.
#include <nlohmann/json.hpp>

namespace doravek::backend::petition {

// The OpenAI message list for a drafting request (first draft, clarification, revision, prepared
// draft, contract), from the request body.
nlohmann::json drafting_messages(const nlohmann::json& body);

// The message list for rewriting a selected passage (JSON answer {metin, not}).
nlohmann::json selection_messages(const nlohmann::json& body);

}  // namespace doravek::backend::petition
