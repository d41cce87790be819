#pragma once
// A corpus file as the import reads it: its bytes, its SHA-256, and the record of the last import
// of that name, so an unchanged file is not imported again.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "db.hpp"

namespace doravek::import {

struct corpus_file {
  std::string bytes;
  std::string sha256;  // lower-case hex
};

std::optional<corpus_file> read_corpus_file(const std::string& path, std::string& problem);

// Whether the last import named `name` loaded exactly `checksum`.
bool already_imported(backend::db_connection& db, const std::string& name, const std::string& checksum);
bool record_import(backend::db_connection& db, const std::string& name, const std::string& checksum,
                   const nlohmann::json& counts, backend::db_error& error);

// Calls `line_fn(line_number, text)` for every non-blank line.
template <typename Fn>
void for_each_line(const std::string& bytes, Fn&& line_fn) {
  std::size_t start = 0, number = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    ++number;
    std::string_view line(bytes.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) line_fn(number, line);
    start = end + 1;
  }
}

}  // namespace doravek::import
