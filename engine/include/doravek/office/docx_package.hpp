#pragma once
// A Word document (.docx) is a ZIP package that the interface hands to its converter. Before anything
// is inflated the engine chooses the entries the text needs (the XML parts and their relationships;
// pictures, embedded files and fonts are left packed) and checks the sizes the archive declares for
// them, so a package built to unpack into gigabytes is refused before it is opened.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/office/excel.hpp"
#include "doravek/result.hpp"

namespace doravek::office {

// Uncompressed XML read over all parts, in bytes (60 MiB): far beyond the longest petition or
// contract, far below what would take the page down.
inline constexpr std::uint64_t docx_xml_limit = 62'914'560;

inline constexpr std::string_view docx_too_large = "Word dosyası çok büyük; açıldığında izin verilen boyutu aşıyor.";

// Entries ending in .xml or .rels (case-insensitive), wherever they sit in the package.
bool docx_part_wanted(std::string_view name);

// The entries to inflate, in archive order; `docx_too_large` when their declared sizes add up past
// the limit.
result<std::vector<std::string>> docx_parts_to_read(const std::vector<zip_entry>& entries);

}  // namespace doravek::office
