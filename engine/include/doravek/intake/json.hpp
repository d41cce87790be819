#pragma once
// Document records and set entries as they cross to the interface and the command-line tool: the
// `DocumentText` field names. Missing or mistyped fields read as empty, never as an error.
#include <nlohmann/json.hpp>
#include <vector>

#include "doravek/intake/attachments.hpp"

namespace doravek::intake {

std::vector<attached_document> documents_from_json(const nlohmann::json& value);
// Entries carry `name`, `size`, `gonderildi` and the text's length in `units`.
std::vector<set_entry> set_entries_from_json(const nlohmann::json& value);

}  // namespace doravek::intake
