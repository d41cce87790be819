// The legacy Word and Excel readers as seen from the interface. Documents arrive as Uint8Array and
// are copied once into the engine's memory; results come back as plain objects, failures carrying
// the Turkish message shown to the user.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "doravek/office/docx_package.hpp"
#include "doravek/office/excel.hpp"
#include "doravek/office/legacy_word.hpp"
#include "doravek/office/percent_repair.hpp"

namespace {

using emscripten::val;

std::string bytes_of(const val& array) {
  const auto size = array["length"].as<std::size_t>();
  std::string out(size, '\0');
  if (size) val(emscripten::typed_memory_view(size, reinterpret_cast<unsigned char*>(out.data()))).call<void>("set", array);
  return out;
}

val failure(const doravek::error& e) {
  val out = val::object();
  out.set("ok", false);
  out.set("code", e.code);
  out.set("message", e.message);
  return out;
}

val doc_text(const val& bytes) {
  const auto text = doravek::office::doc_metni(bytes_of(bytes));
  if (!text) return failure(text.error());
  val out = val::object();
  out.set("ok", true);
  out.set("text", *text);
  return out;
}

// entries: [{name, size}] with the sizes the archive declares, before anything is inflated.
std::vector<doravek::office::zip_entry> zip_entries(const val& entries) {
  std::vector<doravek::office::zip_entry> list;
  const auto count = entries["length"].as<std::size_t>();
  for (std::size_t i = 0; i < count; ++i) {
    const val entry = entries[i];
    const double size = entry["size"].as<double>();
    list.push_back({entry["name"].as<std::string>(), size > 0 ? static_cast<std::uint64_t>(size) : 0});
  }
  return list;
}

val parts_selection(const doravek::result<std::vector<std::string>>& chosen, std::uint64_t limit, std::string_view too_large) {
  if (!chosen) return failure(chosen.error());
  val names = val::array();
  for (const auto& name : *chosen) names.call<void>("push", name);
  val out = val::object();
  out.set("ok", true);
  out.set("names", names);
  out.set("limit", static_cast<double>(limit));
  out.set("tooLarge", std::string(too_large));
  return out;
}

val xlsx_parts_to_read(const val& entries) {
  namespace o = doravek::office;
  return parts_selection(o::xlsx_parts_to_read(zip_entries(entries)), o::xlsx_xml_limit, o::xlsx_too_large);
}

val docx_parts_to_read(const val& entries) {
  namespace o = doravek::office;
  return parts_selection(o::docx_parts_to_read(zip_entries(entries)), o::docx_xml_limit, o::docx_too_large);
}

// parts: [{name, data}] with the inflated entries.
std::string xlsx_text(const val& parts) {
  std::vector<doravek::office::xml_part> list;
  const auto count = parts["length"].as<std::size_t>();
  for (std::size_t i = 0; i < count; ++i) {
    const val part = parts[i];
    list.push_back({part["name"].as<std::string>(), bytes_of(part["data"])});
  }
  return doravek::office::xlsx_metni(list);
}

std::string percent_repair(const std::string& text) { return doravek::office::yuzde_onar(text); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_office) {
  emscripten::function("docMetni", &doc_text);
  emscripten::function("xlsxParcalari", &xlsx_parts_to_read);
  emscripten::function("docxParcalari", &docx_parts_to_read);
  emscripten::function("xlsxMetni", &xlsx_text);
  emscripten::function("yuzdeOnar", &percent_repair);
}
