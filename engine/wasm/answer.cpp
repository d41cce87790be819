// Answer rendering as seen from the interface: the text in, the display tree out as JSON text.
#include <emscripten/bind.h>

#include "doravek/answer/render.hpp"
#include "doravek/legislation/law_codes.hpp"
#include "doravek/legislation/statute_ref.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

namespace ans = doravek::answer;
namespace leg = doravek::legislation;
using json = nlohmann::json;

// Citations and sources arrive as JSON text and are parsed before rendering; the display tree goes
// back as JSON text.
std::string render(const std::string& text, bool streaming, const std::string& citations, const std::string& sources) {
  return dump(ans::render_answer({text, streaming, parse(citations), parse(sources)}));
}

std::string parse_statute(const std::string& token) {
  const auto ref = leg::parse_statute_ref(token);
  // A token that is not a statute reference gives the JSON literal null.
  if (!ref) return "null";
  // Absent law number or sub-part and an empty law name are sent as JSON null, not as empty
  // values.
  return dump({{"raw", ref->raw},
               {"lawCode", ref->law_code},
               {"lawNumber", ref->law_number ? json(*ref->law_number) : json()},
               {"articleNumber", ref->article_number},
               {"subPart", ref->sub_part ? json(*ref->sub_part) : json()},
               {"lawName", ref->law_name.empty() ? json() : json(std::string(ref->law_name))},
               {"label", ref->label()}});
}

std::string law_codes() {
  json list = json::array();
  for (const auto& entry : leg::law_codes())
    list.push_back({{"code", entry.code}, {"name", entry.name}, {"number", entry.number ? json(entry.number) : json()}});
  return dump(list);
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_answer) {
  emscripten::function("answerRender", &render);
  emscripten::function("answerParseStatuteRef", &parse_statute);
  emscripten::function("answerLawCodes", &law_codes);
}
