// doc-metin and xlsx-metin: {"path": file} → the document's text. The tool reads the file; the
// engine only ever sees its bytes.
#include <fstream>
#include <iterator>

#include "command_table.hpp"
#include "doravek/office/legacy_word.hpp"
#include "xlsx_package.hpp"

namespace doravek::cli {
namespace {

result<std::string> file_bytes(const json& args) {
  const std::string path = args.at("path").get<std::string>();
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cli.no_file", "office", "Dosya açılamadı: " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const command_registrar doc_text{"doc-metin", [](const json& a) -> result<json> {
                                   auto bytes = file_bytes(a);
                                   if (!bytes) return unexpected{bytes.error()};
                                   auto text = office::doc_metni(*bytes);
                                   if (!text) return unexpected{text.error()};
                                   return json(*text);
                                 }};

const command_registrar xlsx_text{"xlsx-metin", [](const json& a) -> result<json> {
                                    auto bytes = file_bytes(a);
                                    if (!bytes) return unexpected{bytes.error()};
                                    auto text = xlsx_file_text(*bytes);
                                    if (!text) return unexpected{text.error()};
                                    return json(*text);
                                  }};

}  // namespace
}  // namespace doravek::cli
