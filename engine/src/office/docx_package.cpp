#include "doravek/office/docx_package.hpp"

#include <algorithm>

namespace doravek::office {

namespace {

bool ends_with_ascii_folded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const auto tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace

bool docx_part_wanted(std::string_view name) {
  return ends_with_ascii_folded(name, ".xml") || ends_with_ascii_folded(name, ".rels");
}

result<std::vector<std::string>> docx_parts_to_read(const std::vector<zip_entry>& entries) {
  std::vector<std::string> names;
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    if (!docx_part_wanted(entry.name)) continue;
    total += std::min(entry.size, docx_xml_limit + 1);
    if (total > docx_xml_limit) return fail("office.docx_too_large", "office", std::string(docx_too_large));
    names.push_back(entry.name);
  }
  return names;
}

}  // namespace doravek::office
