#include "doravek/intake/json.hpp"

#include <cmath>

namespace doravek::intake {
namespace {

using json = nlohmann::json;

std::string string_field(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool bool_field(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

double number_field(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  return std::isfinite(value) ? value : 0;
}

}  // namespace

std::vector<attached_document> documents_from_json(const json& value) {
  std::vector<attached_document> out;
  const auto add = [&](const json& item) {
    if (!item.is_object()) return;
    attached_document d;
    d.name = string_field(item, "name");
    d.text = string_field(item, "text");
    const auto pages = item.find("pages");
    if (pages != item.end() && pages->is_number()) {
      const double p = pages->get<double>();
      if (std::isfinite(p) && p >= 0 && p < 1e9) d.pages = static_cast<int>(p);
    }
    d.truncated = bool_field(item, "truncated");
    d.ocr = bool_field(item, "ocr");
    d.sent = bool_field(item, "gonderildi");
    out.push_back(std::move(d));
  };
  if (value.is_array()) {
    for (const auto& item : value) add(item);
  } else {
    add(value);  // one record, or nothing
  }
  return out;
}

std::vector<set_entry> set_entries_from_json(const json& value) {
  std::vector<set_entry> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    if (!item.is_object()) continue;
    const double units = number_field(item, "units");
    out.push_back({string_field(item, "name"), number_field(item, "size"), bool_field(item, "gonderildi"),
                   units > 0 ? static_cast<std::size_t>(units) : 0});
  }
  return out;
}

}  // namespace doravek::intake
