#pragma once
// Parsing of an assistant answer for display, on the text as it stands (it may still be streaming):
// the answer's own markup (paragraphs, bold headings, pipe tables, dash lists, bold spans), decision
// markers such as [K1] and statute references such as [TBK m. 49] become a small tree that the
// interface draws without ever treating the model's text as markup of its own.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace doravek::answer {

using json = nlohmann::json;

struct render_input {
  std::string text;
  bool streaming = false;
  json citations = json::array();  // [{decisionId, section}] of a case-law interpretation, in order
  json sources = json::array();    // the conversation answer's decisions, each with its `marker`
};

// The four rewrites applied to the whole text before it is split into blocks.
std::string prerewrite(std::string_view text, bool streaming, bool has_citation_data);

// {blocks: [...], streaming, sources: [...]}. Block types: heading {children}, table {header, rows}
// (cells are inline lists), list {items}, paragraph {lines}. Inline nodes: text {text},
// bold {children}, statute {raw, code, lawNumber, article, subPart, name, label, title},
// citation {marker, decisionId, title}, source {marker, source, title}, marker {text}.
json render_answer(const render_input& input);

// The decisions listed under an answer: those whose marker occurs in the text (in order of first
// occurrence), then the others not marked `inPrompt: false`; each once, at most 8.
json sources_list(std::string_view text, const json& sources);

// Inline tokens of one line (exposed for tests).
json scan_inline(std::string_view line, const json& citations, const json& sources);

}  // namespace doravek::answer
