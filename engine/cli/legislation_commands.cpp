#include "command_table.hpp"
#include "doravek/legislation/gazette_alerts.hpp"

namespace doravek::cli {
namespace {

namespace leg = legislation;

// {links, dismissed, saved, limit}: the rows as the backend returns them.
const command_registrar alerts{"legislation.alerts", [](const json& a) -> result<json> {
  return leg::gazette_alerts(a.value("links", json::array()), a.value("dismissed", json::array()), a.value("saved", json::array()),
                             a.value("limit", 20u));
}};

const command_registrar gazette_link{"legislation.gazette_link", [](const json& a) -> result<json> {
  return json(leg::gazette_text_link(a.value("url", std::string()), a.value("excerpt", std::string())));
}};

}  // namespace
}  // namespace doravek::cli
