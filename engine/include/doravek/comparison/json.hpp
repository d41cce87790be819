#pragma once
// A comparison as it crosses to the interface and the command-line tool: `rows` with `type`,
// `oldText`, `newText`, `oldWords`, `newWords`; `summary` {added, removed, changed}; `truncated`
// and the clause counts of both sides.
#include <nlohmann/json.hpp>

#include "doravek/comparison/comparison.hpp"

namespace doravek::comparison {

nlohmann::json to_json(const std::vector<word_item>& words);
nlohmann::json to_json(const result& compared);
// Items of a word list from the interface; anything unreadable becomes an equal item.
std::vector<word_item> words_from_json(const nlohmann::json& value);

}  // namespace doravek::comparison
