#include "doravek/comparison/json.hpp"

namespace doravek::comparison {
namespace {

const char* name(word_type t) { return t == word_type::remove ? "remove" : t == word_type::add ? "add" : "equal"; }
const char* name(row_type t) {
  switch (t) {
    case row_type::added: return "added";
    case row_type::removed: return "removed";
    case row_type::changed: return "changed";
    default: return "equal";
  }
}

}  // namespace

nlohmann::json to_json(const std::vector<word_item>& words) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& w : words) out.push_back({{"type", name(w.type)}, {"text", w.text}});
  return out;
}

nlohmann::json to_json(const result& compared) {
  nlohmann::json rows = nlohmann::json::array();
  for (const row& r : compared.rows) {
    nlohmann::json item{{"type", name(r.type)}};
    if (r.type != row_type::added) item["oldText"] = r.old_text;
    if (r.type != row_type::removed) item["newText"] = r.new_text;
    if (r.type == row_type::changed) {
      item["oldWords"] = to_json(r.old_words);
      item["newWords"] = to_json(r.new_words);
    }
    rows.push_back(std::move(item));
  }
  const summary& c = compared.counts;
  return {{"rows", std::move(rows)},
          {"summary", {{"added", c.added}, {"removed", c.removed}, {"changed", c.changed}}},
          {"truncated", compared.truncated},
          {"clauses", {{"old", compared.old_clauses}, {"new", compared.new_clauses}}}};
}

std::vector<word_item> words_from_json(const nlohmann::json& value) {
  std::vector<word_item> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    word_item w;
    if (item.is_object()) {
      const auto type = item.find("type");
      const auto text = item.find("text");
      if (type != item.end() && type->is_string()) {
        const auto& t = type->get_ref<const std::string&>();
        w.type = t == "remove" ? word_type::remove : t == "add" ? word_type::add : word_type::equal;
      }
      if (text != item.end() && text->is_string()) w.text = text->get<std::string>();
    }
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace doravek::comparison
