// UDF commands. The engine reads no files, so the file named by "dosya" is read here and its bytes
// handed over; "xml" / "metin" pass the text inline instead.
//   {"command":"udf-metin","args":{"dosya":"content.xml"}}  → the document's text
//   {"command":"udf-yaz","args":{"metin":"..."}}            → content.xml of the petition
#include <fstream>
#include <sstream>

#include "command_table.hpp"
#include "doravek/udf/reader.hpp"
#include "doravek/udf/writer.hpp"

namespace doravek::cli {
namespace {

constexpr std::streamsize max_file_bytes = 64 * 1024 * 1024;

result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("udf.file", "udf", "Dosya açılamadı: " + path);
  std::string bytes(static_cast<std::size_t>(max_file_bytes) + 1, '\0');
  in.read(bytes.data(), max_file_bytes + 1);
  if (in.gcount() > max_file_bytes) return fail("udf.file_too_large", "udf", "Dosya çok büyük: " + path);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

result<std::string> input(const json& args, const char* inline_key) {
  if (args.contains("dosya")) return read_file(args.at("dosya").get<std::string>());
  return args.at(inline_key).get<std::string>();
}

const command_registrar udf_metin{"udf-metin", [](const json& a) -> result<json> {
                                    auto xml = input(a, "xml");
                                    if (!xml) return unexpected{xml.error()};
                                    auto text = udf::udf_text(*xml);
                                    if (!text) return unexpected{text.error()};
                                    return json(*text);
                                  }};

const command_registrar udf_yaz{"udf-yaz", [](const json& a) -> result<json> {
                                  auto text = input(a, "metin");
                                  if (!text) return unexpected{text.error()};
                                  return json(udf::build_udf_content_xml(*text));
                                }};

}  // namespace
}  // namespace doravek::cli
