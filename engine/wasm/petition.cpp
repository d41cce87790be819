// The petition area as seen from the interface. Lists cross as JSON text; positions are UTF-16
// units, as JavaScript strings count. Nothing here throws.
#include <emscripten/bind.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doravek/json_boundary.hpp"
#include "doravek/petition/docx_parts.hpp"
#include "doravek/petition/editing.hpp"
#include "doravek/petition/instruction.hpp"
#include "doravek/petition/placeholders.hpp"
#include "doravek/petition/view_blocks.hpp"

namespace {

namespace pet = doravek::petition;
using json = nlohmann::json;

using doravek::boundary::dump;
using doravek::boundary::parse;

std::string text_of(const json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

std::size_t units(double n) { return std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e12)) : 0; }

std::string placeholders(const std::string& text) {
  json out = json::array();
  for (const auto& p : pet::find_placeholders(text))
    out.push_back({{"start", p.start}, {"end", p.end}, {"field", p.field}, {"name", pet::shown_name(p.field)}});
  return dump(out);
}

std::string distinct(const std::string& text) { return dump(pet::distinct_placeholders(text)); }

std::string blocks(const std::string& text) {
  try {
    return dump(pet::to_json(pet::view_blocks(text)));
  } catch (...) {
    return "[]";
  }
}

std::string prepared_instruction(const std::string& input_json) {
  const json in = parse(input_json);
  pet::prepared_draft_input input;
  input.kind = text_of(in, "tur") == "sozlesme" ? pet::draft_kind::sozlesme : pet::draft_kind::dilekce;
  input.question = text_of(in, "question");
  input.answer = text_of(in, "answer");
  input.site_report = text_of(in, "siteReport");
  input.attachment_blocks = text_of(in, "attachments");
  input.case_block = text_of(in, "caseBlock");
  if (in.is_object() && in.contains("earlierUserMessages") && in["earlierUserMessages"].is_array())
    for (const auto& m : in["earlierUserMessages"])
      if (m.is_string()) input.earlier_user_messages.push_back(m.get<std::string>());
  return pet::prepared_draft_instruction(input);
}

std::string revision_history(const std::string& messages_json) {
  std::vector<pet::history_message> messages;
  const json in = parse(messages_json);
  if (in.is_array())
    for (const auto& m : in) messages.push_back({text_of(m, "role"), text_of(m, "text")});
  json out = json::array();
  for (const auto& m : pet::revision_history(messages)) out.push_back({{"role", m.role}, {"text", m.text}});
  return dump(out);
}

double reveal_next(const std::string& target, double shown, bool extends, double elapsed_ms) {
  return static_cast<double>(pet::reveal_next(target, units(shown), extends, elapsed_ms));
}

double find_selection(const std::string& text, const std::string& passage, double old_start) {
  const auto found = pet::find_selection(text, passage, units(old_start));
  return found ? static_cast<double>(*found) : -1;
}

std::string docx_parts(const std::string& text, const std::string& title) {
  json out = json::object();
  for (const auto& part : pet::docx_parts(text, title)) out[part.path] = part.xml;
  return dump(out);
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_petition) {
  emscripten::function("petitionPlaceholders", &placeholders);
  emscripten::function("petitionDistinctPlaceholders", &distinct);
  emscripten::function("petitionViewBlocks", &blocks);
  emscripten::function("petitionPreparedInstruction", &prepared_instruction);
  emscripten::function("petitionRevisionHistory", &revision_history);
  emscripten::function("petitionRevealNext", &reveal_next);
  emscripten::function("petitionFindSelection", &find_selection);
  emscripten::function("petitionDocxParts", &docx_parts);
}
