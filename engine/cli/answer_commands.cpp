#include "command_table.hpp"
#include "doravek/answer/render.hpp"
#include "doravek/legislation/statute_ref.hpp"

namespace doravek::cli {
namespace {

const command_registrar render{"answer.render", [](const json& a) -> result<json> {
  answer::render_input input;
  input.text = a.value("text", std::string());
  input.streaming = a.value("streaming", false);
  input.citations = a.value("citations", json::array());
  input.sources = a.value("sources", json::array());
  return answer::render_answer(input);
}};

const command_registrar statute{"answer.parseStatuteRef", [](const json& a) -> result<json> {
  const auto ref = legislation::parse_statute_ref(a.value("token", std::string()));
  if (!ref) return json();
  return json{{"lawCode", ref->law_code}, {"articleNumber", ref->article_number}, {"label", ref->label()},
              {"subPart", ref->sub_part ? json(*ref->sub_part) : json()},
              {"lawNumber", ref->law_number ? json(*ref->law_number) : json()}};
}};

}  // namespace
}  // namespace doravek::cli
