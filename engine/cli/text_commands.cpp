#include "command_table.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::cli {
namespace {

std::string text_arg(const json& args) { return args.at("text").get<std::string>(); }

const command_registrar lower{"text.lower", [](const json& a) -> result<json> {
                                return json(text::to_lower_tr(text_arg(a)));
                              }};
const command_registrar upper{"text.upper", [](const json& a) -> result<json> {
                                return json(text::to_upper_tr(text_arg(a)));
                              }};
const command_registrar folded{"text.fold", [](const json& a) -> result<json> {
                                 return json(text::fold(text_arg(a)));
                               }};
const command_registrar length{"text.utf16Length", [](const json& a) -> result<json> {
                                 return json(text::utf16_length(text_arg(a)));
                               }};

}  // namespace
}  // namespace doravek::cli
