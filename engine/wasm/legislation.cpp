// Statute and Official Gazette rules as seen from the interface: JSON text in, JSON text out.
#include <emscripten/bind.h>

#include "doravek/json_boundary.hpp"
#include "doravek/legislation/gazette_alerts.hpp"

namespace {

using doravek::boundary::dump;
using doravek::boundary::parse;

namespace leg = doravek::legislation;

std::string alerts(const std::string& links, const std::string& dismissed, const std::string& saved, int limit) {
  return dump(leg::gazette_alerts(parse(links), parse(dismissed), parse(saved), limit < 0 ? 0 : static_cast<std::size_t>(limit)));
}

std::string gazette_link(const std::string& url, const std::string& excerpt) { return leg::gazette_text_link(url, excerpt); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_legislation) {
  emscripten::function("legislationGazetteAlerts", &alerts);
  emscripten::function("legislationGazetteLink", &gazette_link);
}
