// `doravek-import legislation-changes <file.jsonl>`: Official Gazette items with the laws and
// articles they change, amendment history and earlier article texts, one JSON object per line
// (shapes in backend/README.md). The rows go to the database's own loader, which checks every row
// before writing any and updates a row sent again instead of adding it twice.
#include <iostream>

#include <nlohmann/json.hpp>

#include "corpus_file.hpp"
#include "import_commands.hpp"

namespace doravek::import {

int import_legislation_changes(backend::db_connection& db, std::span<const std::string> args) {
  using json = nlohmann::json;
  if (args.size() != 1) {
    std::cerr << "[import] kullanım: doravek-import legislation-changes <dosya.jsonl>" << std::endl;
    return 2;
  }
  std::string problem;
  const auto file = read_corpus_file(args[0], problem);
  if (!file) {
    std::cerr << "[import] legislation-changes: " << problem << std::endl;
    return 1;
  }
  json rows = json::array();
  bool readable = true;
  for_each_line(file->bytes, [&](std::size_t line_number, std::string_view line) {
    json row = json::parse(line, nullptr, false);
    if (!row.is_object()) {
      std::cerr << "[import] legislation-changes: satır " << line_number << " JSON nesnesi değil" << std::endl;
      readable = false;
      return;
    }
    row["_line"] = line_number;
    rows.push_back(std::move(row));
  });
  if (!readable) return 1;
  backend::db_error error;
  const auto result = db.exec("SELECT public.import_legislation_changes($1::jsonb)::text", {rows.dump()}, error);
  if (!result) {
    std::cerr << "[import] legislation-changes: hiçbir satır alınmadı: " << error.message << std::endl;
    return 1;
  }
  const json counts = json::parse(result->get(0, 0), nullptr, false);
  std::cout << "[import] legislation-changes: " << rows.size() << " satır; Resmî Gazete öğesi "
            << counts.value("rg_items", 0) << ", bağlantı " << counts.value("rg_item_statutes", 0) << ", değişiklik "
            << counts.value("statute_amendments", 0) << ", önceki metin " << counts.value("statute_versions", 0) << std::endl;
  return 0;
}

}  // namespace doravek::import
