// The Turkish text module as seen from the interface. Strings cross as JavaScript strings, which
// embind converts to and from UTF-8.
#include <emscripten/bind.h>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace {

std::string to_lower(const std::string& s) { return doravek::text::to_lower_tr(s); }
std::string to_upper(const std::string& s) { return doravek::text::to_upper_tr(s); }
std::string fold(const std::string& s) { return doravek::text::fold(s); }
double utf16_length(const std::string& s) {
  return static_cast<double>(doravek::text::utf16_length(s));
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_text) {
  emscripten::function("toLowerTr", &to_lower);
  emscripten::function("toUpperTr", &to_upper);
  emscripten::function("fold", &fold);
  emscripten::function("utf16Length", &utf16_length);
}
