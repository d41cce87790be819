#include "doravek/connectors/chips.hpp"

#include <algorithm>
#include <array>

#include "doravek/text/utf.hpp"

namespace doravek::connectors {

namespace {

// Client names are program identifiers, not Turkish text: ASCII lower-casing keeps "VISUAL" as
// "visual" where Turkish rules would make it "vısual" and miss the rule.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct label_rule {
  std::array<std::string_view, 3> needles;
  std::string_view label;
};

// Order matters: "claude-code" before "claude", and "gpt" would otherwise catch nothing else.
constexpr label_rule rules[] = {
    {{"claude-code", "claude code", ""}, "Claude Code"},
    {{"claude", "", ""}, "Claude"},
    {{"openai", "chatgpt", "gpt"}, "ChatGPT"},
    {{"cursor", "", ""}, "Cursor"},
    {{"gemini", "", ""}, "Gemini"},
    {{"copilot", "visual studio", "vscode"}, "GitHub Copilot"},
    {{"codex", "", ""}, "Codex"},
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::string chip_label(std::string_view client_name) {
  const std::string lower = ascii_lower(client_name);
  for (const auto& rule : rules)
    for (const auto needle : rule.needles)
      if (!needle.empty() && lower.find(needle) != std::string::npos) return std::string(rule.label);
  const auto name = trimmed(client_name);
  if (name.empty()) return "Asistan";
  return text::utf16_slice(name, 0, 24);
}

std::vector<chip> chips(const std::vector<connection_row>& rows, epoch_ms now) {
  std::vector<chip> groups;
  for (const auto& row : rows) {
    const std::string label = chip_label(row.client_name);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const chip& c) { return c.label == label; });
    if (group == groups.end()) {
      groups.push_back({label, row.last_seen, {}, false});
      group = groups.end() - 1;
    }
    group->last_seen = std::max(group->last_seen, row.last_seen);
    if (std::find(group->names.begin(), group->names.end(), row.client_name) == group->names.end())
      group->names.push_back(row.client_name);
  }
  for (auto& group : groups) group.connected = now - group.last_seen <= connected_window_ms;
  std::stable_sort(groups.begin(), groups.end(), [](const chip& a, const chip& b) { return a.last_seen > b.last_seen; });
  return groups;
}

}  // namespace doravek::connectors
