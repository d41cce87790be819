// Excel reader on arbitrary XML parts. The input is cut at each "\n@@\n" into the workbook, its
// relationships, the shared strings and two sheets, so that the fuzzer can vary all of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/office/excel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                      "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<doravek::office::xml_part> parts;
  for (const char* name : names) {
    const std::size_t cut = rest.find("\n@@\n");
    parts.push_back({name, std::string(rest.substr(0, cut))});
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 4);
  }
  const std::string text = doravek::office::xlsx_metni(parts);
  (void)text;
  return 0;
}
