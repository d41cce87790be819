// Hostile content.xml for the UDF readers: the tolerant parser, the structured text with its
// fallbacks and the renderer must never crash, hang or grow without bound, and the writer must take
// any text. Seeds: engine/tests/udf/fixtures/*.xml.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "doravek/udf/layout.hpp"
#include "doravek/udf/reader.hpp"
#include "doravek/udf/writer.hpp"
#include "doravek/udf/xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  using namespace doravek::udf;

  const xml_node tree = parse_xml(input);
  (void)child(tree, "template");
  const std::string text = udf_xml_to_text(input);
  const auto read = udf_text(input);
  if (read && read->empty()) std::abort();  // a success always carries text
  const std::string html = render_udf_xml(input);
  if (!html.ends_with("</div>")) std::abort();  // the page is always closed

  // The start of the same bytes as a petition: classified and written, the written XML read back.
  // (A prefix keeps the run rate up; the line rules see every byte value either way.)
  const std::string_view petition = input.substr(0, 4096);
  (void)satirlara_ayir(petition);
  const std::string xml = build_udf_content_xml(petition);
  (void)udf_xml_to_text(xml);
  (void)dilekce_dosya_adi(petition, petition.substr(0, petition.size() / 2), civil_day{2026, 1, 1});
  return 0;
}
