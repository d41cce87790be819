#pragma once
// Plain text of an Excel workbook (.xlsx): each sheet as a heading and its rows, cells joined by
// " | ". The ZIP package is opened by the caller (the interface inflates with its own library); the
// engine chooses the entries, checks their declared sizes before anything is inflated, and reads
// the XML it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/result.hpp"

namespace doravek::office {

// Uncompressed XML read over all entries, in bytes (60 MiB).
inline constexpr std::uint64_t xlsx_xml_limit = 62'914'560;
// Cells read in the whole workbook.
inline constexpr std::size_t xlsx_cell_limit = 200'000;
// Empty cells inserted to line values up with their columns, over the whole workbook. A reference
// far to the right would otherwise turn one stored cell into a huge row.
inline constexpr std::size_t xlsx_padding_limit = 4'000'000;
// Excel's last column, XFD.
inline constexpr std::size_t xlsx_last_column = 16'383;

inline constexpr std::string_view xlsx_too_large = "Excel dosyası çok büyük.";

struct zip_entry {
  std::string name;
  std::uint64_t size = 0;  // uncompressed size as the archive declares it
};

struct xml_part {
  std::string name;
  std::string bytes;  // the inflated entry, UTF-8 XML
};

// The workbook, its relationships, the shared strings and every entry directly under
// xl/worksheets/ ending in .xml.
bool xlsx_part_wanted(std::string_view name);

// The entries to inflate, in archive order; "Excel dosyası çok büyük." when their declared sizes
// add up past the limit.
result<std::vector<std::string>> xlsx_parts_to_read(const std::vector<zip_entry>& entries);

// Never fails: a part that is missing or does not parse counts as missing, and a workbook without
// sheets gives an empty text.
std::string xlsx_metni(const std::vector<xml_part>& parts);

// Base-26 column of a cell reference from its leading capital letters (A = 0, AA = 26); none when
// it has no such letters or names a column past XFD.
long long xlsx_column(std::string_view reference);

}  // namespace doravek::office
