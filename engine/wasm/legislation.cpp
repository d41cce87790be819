// Statute and Official Gazette rules as seen from the interface: JSON text in, JSON text out.
#include <emscripten/bind.h>

#include "doravek/legislation/gazette_alerts.hpp"

namespace {

namespace leg = doravek::legislation;
using json = nlohmann::json;

json parse(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  return value.is_discarded() ? json() : value;
}

std::string alerts(const std::string& links, const std::string& dismissed, const std::string& saved, int limit) {
  return leg::gazette_alerts(parse(links), parse(dismissed), parse(saved), limit < 0 ? 0 : static_cast<std::size_t>(limit))
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string gazette_link(const std::string& url, const std::string& excerpt) { return leg::gazette_text_link(url, excerpt); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_legislation) {
  emscripten::function("legislationGazetteAlerts", &alerts);
  emscripten::function("legislationGazetteLink", &gazette_link);
}
