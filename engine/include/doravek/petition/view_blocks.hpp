#pragma once
// How a petition reads on screen while it streams and while it is edited: its lines grouped into
// blocks (court heading, numbered items, labels with their values, signature, …) after the line
// kinds of the petition layout model.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace doravek::petition {

enum class block_kind { spacer, court, item, signature, heading, label, paragraph };
std::string_view block_kind_name(block_kind kind);  // "spacer", "court", …

struct view_block {
  block_kind kind;
  std::vector<std::string> lines;  // item, signature, paragraph: its lines; label: the value lines after the first
  std::string text;                // court, heading: the text shown; label: the label up to its colon
  std::string value;               // label: the rest of the label line after the colon
};

std::vector<view_block> view_blocks(std::string_view petition);

nlohmann::json to_json(const std::vector<view_block>& blocks);

}  // namespace doravek::petition
