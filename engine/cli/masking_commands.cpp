// maskele: {text, entries?, names?: {muvekkil, karsiTaraf}, query?} → {text, count, entries}
// gericevir: {text, entries} → restored text
#include "command_table.hpp"
#include "doravek/masking/masking.hpp"

namespace doravek::cli {
namespace {

masking::masker loaded(const json& args) {
  masking::masker m;
  std::vector<masking::entry> entries;
  if (args.contains("entries") && args["entries"].is_array())
    for (const auto& item : args["entries"])
      if (auto e = masking::entry_from_json(item)) entries.push_back(*e);
  m.import_entries(entries);
  return m;
}

const command_registrar mask{"maskele", [](const json& args) -> result<json> {
  if (!args.contains("text") || !args["text"].is_string())
    return fail("masking.bad_request", "masking", "Metin eksik.");
  masking::masker m = loaded(args);
  if (args.contains("names") && args["names"].is_object()) {
    const auto& n = args["names"];
    m.set_names(n.value("muvekkil", ""), n.value("karsiTaraf", ""));
  }
  masking::mask_options options;
  if (args.value("query", false)) options.excluded.insert("DOSYA_NO");
  const auto masked = m.mask(args["text"].get<std::string>(), options);
  json entries = json::array();
  for (const auto& e : m.entries()) entries.push_back(masking::entry_to_json(e));
  return json{{"text", masked.text}, {"count", masked.count}, {"entries", entries}};
}};

const command_registrar restore{"gericevir", [](const json& args) -> result<json> {
  if (!args.contains("text") || !args["text"].is_string())
    return fail("masking.bad_request", "masking", "Metin eksik.");
  return json(loaded(args).restore(args["text"].get<std::string>()));
}};

}  // namespace
}  // namespace doravek::cli
