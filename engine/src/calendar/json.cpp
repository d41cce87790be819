#include "doravek/calendar/json.hpp"

namespace doravek::calendar {
namespace {

using nlohmann::json;

std::string text_of(const json& value, const char* key) {
  if (!value.is_object()) return {};
  const auto found = value.find(key);
  if (found == value.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  return {};
}

}  // namespace

hearing hearing_from_json(const json& value) {
  return {text_of(value, "id"), text_of(value, "gun"), text_of(value, "saat"), text_of(value, "mahkeme"),
          text_of(value, "esasNo")};
}

json hearing_to_json(const hearing& value) {
  return {{"id", value.id}, {"gun", value.gun}, {"saat", value.saat}, {"mahkeme", value.mahkeme},
          {"esasNo", value.esas_no}};
}

std::vector<hearing> hearings_from_json(const json& list) {
  std::vector<hearing> items;
  if (!list.is_array()) return items;
  items.reserve(list.size());
  for (const auto& item : list)
    if (item.is_object()) items.push_back(hearing_from_json(item));
  return items;
}

conflict_group group_from_json(const json& value) {
  conflict_group group{text_of(value, "gun"), {}, 0};
  if (value.is_object() && value.contains("durusmalar")) group.durusmalar = hearings_from_json(value["durusmalar"]);
  return group;
}

json groups_to_json(const std::vector<conflict_group>& groups) {
  json out = json::array();
  for (const auto& group : groups) {
    json hearings = json::array();
    for (const auto& h : group.durusmalar) hearings.push_back(hearing_to_json(h));
    out.push_back({{"gun", group.gun}, {"durusmalar", hearings}, {"enKisaAraDk", group.en_kisa_ara_dk}});
  }
  return out;
}

}  // namespace doravek::calendar
