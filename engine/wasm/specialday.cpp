#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include "doravek/json_boundary.hpp"
#include "doravek/specialday/special_day.hpp"

namespace {

// JSON {id, kind, text}, or "null" when the day has no greeting.
std::string special_day(int year, int month, int day) {
  const auto found = doravek::specialday::greeting_for(year, month, day);
  if (!found) return "null";
  return doravek::boundary::dump({{"id", found->id}, {"kind", found->kind}, {"text", found->text}});
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_specialday) { emscripten::function("specialDay", &special_day); }
