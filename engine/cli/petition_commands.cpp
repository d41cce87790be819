// Petition commands:
//   {"command":"petition.viewBlocks","args":{"text":"..."}}          → the blocks of the page
//   {"command":"petition.placeholders","args":{"text":"..."}}        → distinct blanks and their shown names
//   {"command":"petition.docxParts","args":{"text":"...","title":"a.docx"}} → package path → XML
//   {"command":"petition.split","args":{"deltas":["...", "..."]}}    → the model's deltas as chat/text pieces
#include "command_table.hpp"
#include "doravek/petition/docx_parts.hpp"
#include "doravek/petition/placeholders.hpp"
#include "doravek/petition/stream_split.hpp"
#include "doravek/petition/view_blocks.hpp"

namespace doravek::cli {
namespace {

namespace pet = petition;

std::string text_arg(const json& a, const char* key) { return a.contains(key) && a[key].is_string() ? a[key].get<std::string>() : ""; }

const command_registrar view_blocks{"petition.viewBlocks", [](const json& a) -> result<json> {
                                      return pet::to_json(pet::view_blocks(text_arg(a, "text")));
                                    }};

const command_registrar placeholders{"petition.placeholders", [](const json& a) -> result<json> {
                                       json out = json::array();
                                       for (const auto& f : pet::distinct_placeholders(text_arg(a, "text")))
                                         out.push_back({{"field", f}, {"name", pet::shown_name(f)}});
                                       return out;
                                     }};

const command_registrar docx{"petition.docxParts", [](const json& a) -> result<json> {
                               json out = json::object();
                               for (const auto& p : pet::docx_parts(text_arg(a, "text"), text_arg(a, "title"))) out[p.path] = p.xml;
                               return out;
                             }};

const command_registrar split{"petition.split", [](const json& a) -> result<json> {
                                pet::stream_splitter splitter;
                                json out = json::array();
                                auto take = [&](const std::vector<pet::stream_piece>& pieces) {
                                  for (const auto& p : pieces)
                                    out.push_back({{"type", p.kind == pet::stream_piece::chat ? "chat" : "text"}, {"delta", p.delta}});
                                };
                                if (a.contains("deltas") && a["deltas"].is_array())
                                  for (const auto& d : a["deltas"])
                                    if (d.is_string()) take(splitter.push(d.get<std::string>()));
                                take(splitter.finish());
                                return out;
                              }};

}  // namespace
}  // namespace doravek::cli
