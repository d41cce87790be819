#pragma once
// Native counterpart of the interface's .xlsx opening: libzip lists the package, the engine picks
// the entries and checks their declared sizes, and the inflated bytes are counted again while they
// are read, because a declared size can lie. Used by the office commands and the office tests.
#include <zip.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/office/excel.hpp"
#include "doravek/result.hpp"

namespace doravek::cli {

struct zip_archive_closer {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct zip_file_closer {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

inline result<std::string> xlsx_file_text(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  std::unique_ptr<zip_t, zip_archive_closer> archive;
  if (source) {
    archive.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) zip_source_free(source);
  }
  if (!archive) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail("office.bad_zip", "office", message);
  }
  zip_error_fini(&error);

  std::vector<office::zip_entry> entries;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) continue;
    entries.push_back({stat.name, (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0});
  }
  auto wanted = office::xlsx_parts_to_read(entries);
  if (!wanted) return unexpected{wanted.error()};

  std::vector<office::xml_part> parts;
  std::uint64_t budget = office::xlsx_xml_limit;
  for (const std::string& name : *wanted) {
    std::unique_ptr<zip_file_t, zip_file_closer> file(zip_fopen(archive.get(), name.c_str(), ZIP_FL_ENC_RAW));
    if (!file) continue;
    std::string inflated;
    char chunk[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file.get(), chunk, sizeof chunk)) > 0) {
      if (static_cast<std::uint64_t>(got) > budget)
        return fail("office.xlsx_too_large", "office", std::string(office::xlsx_too_large));
      budget -= static_cast<std::uint64_t>(got);
      inflated.append(chunk, static_cast<std::size_t>(got));
    }
    if (got < 0) continue;  // a damaged entry counts as missing
    parts.push_back({name, std::move(inflated)});
  }
  return office::xlsx_metni(parts);
}

}  // namespace doravek::cli
