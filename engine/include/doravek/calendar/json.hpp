#pragma once
// The calendar's values as the interface and the command-line tool exchange them: hearing items
// {id, gun, saat, mahkeme, esasNo} and conflict groups {gun, durusmalar, enKisaAraDk}.
#include <nlohmann/json.hpp>

#include "doravek/calendar/hearings.hpp"

namespace doravek::calendar {

hearing hearing_from_json(const nlohmann::json& value);
nlohmann::json hearing_to_json(const hearing& value);
std::vector<hearing> hearings_from_json(const nlohmann::json& list);
conflict_group group_from_json(const nlohmann::json& value);
nlohmann::json groups_to_json(const std::vector<conflict_group>& groups);

}  // namespace doravek::calendar
