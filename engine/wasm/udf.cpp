// The UDF area as seen from the interface. Structures cross as JSON text; nothing throws across
// the boundary (a failure inside gives the documented fallback of each function).
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "doravek/udf/layout.hpp"
#include "doravek/udf/lists.hpp"
#include "doravek/udf/reader.hpp"
#include "doravek/udf/writer.hpp"
#include "doravek/udf/xml.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::dump;

using nlohmann::json;
namespace udf = doravek::udf;

json node_json(const udf::xml_node& node) {
  json attrs = json::object();
  for (const auto& [name, value] : node.attrs)
    if (!attrs.contains(name)) attrs[name] = value;
  json children = json::array();
  for (const auto& c : node.children) children.push_back(node_json(c));
  return {{"tag", node.tag}, {"attrs", std::move(attrs)}, {"children", std::move(children)}, {"text", node.text}};
}

std::string parse_xml(const std::string& xml) {
  try {
    return dump(node_json(udf::parse_xml(xml)));
  } catch (...) {
    return R"({"tag":"","attrs":{},"children":[],"text":""})";
  }
}

std::string udf_xml_to_text(const std::string& xml) {
  try {
    return udf::udf_xml_to_text(xml);
  } catch (...) {
    return "";
  }
}

// {"ok":true,"text":…} or {"ok":false,"message":…}
std::string udf_text(const std::string& xml) {
  try {
    const auto text = udf::udf_text(xml);
    if (text) return dump({{"ok", true}, {"text", *text}});
    return dump({{"ok", false}, {"message", text.error().message}});
  } catch (...) {
    return dump({{"ok", false}, {"message", "UDF içeriği okunamadı."}});
  }
}

std::string render_udf_xml(const std::string& xml) {
  try {
    return udf::render_udf_xml(xml);
  } catch (...) {
    return "<div class=\"udf-page\"></div>";
  }
}

long long whole(double n) {
  if (!std::isfinite(n)) return 0;
  return static_cast<long long>(std::trunc(std::clamp(n, -1e15, 1e15)));
}

std::string number_marker(const std::string& type, double n) { return udf::number_marker(type, whole(n)); }
std::string to_roman(double n) { return udf::to_roman(whole(n)); }
std::string to_alpha(double n) { return udf::to_alpha(whole(n)); }
std::string argb_hex(double n) { return udf::argb_hex(n); }

std::string bullet_table() {
  json table = json::object();
  for (const auto& entry : udf::bullet_table) table[std::string(entry.type)] = std::string(entry.marker);
  return dump(table);
}

std::string satirlara_ayir(const std::string& text) {
  json lines = json::array();
  for (const auto& s : udf::satirlara_ayir(text)) {
    json line = {{"ham", s.ham}, {"tur", std::string(udf::satir_turu_adi(s.tur))}};
    if (s.etiket_sonu) line["etiketSonu"] = *s.etiket_sonu;
    lines.push_back(std::move(line));
  }
  return dump(lines);
}

std::string satir_stili() {
  json table = json::object();
  for (const auto tur : udf::satir_turleri) {
    const auto& s = udf::satir_stili_of(tur);
    json style = {{"hiza", std::string(udf::hiza_adi(s.hiza))},
                  {"kalin", s.kalin == udf::kalinlik::etiket ? json("etiket") : json(s.kalin == udf::kalinlik::var)},
                  {"oncePt", s.once_pt},
                  {"sonraPt", s.sonra_pt}};
    if (s.ilk_satir_cm > 0) style["ilkSatirCm"] = s.ilk_satir_cm;
    if (s.sonrakiyle_birlikte) style["sonrakiyleBirlikte"] = true;
    if (s.bolunmez) style["bolunmez"] = true;
    table[std::string(udf::satir_turu_adi(tur))] = std::move(style);
  }
  return dump(table);
}

std::string build_udf_content_xml(const std::string& text) { return udf::build_udf_content_xml(text); }

std::string dilekce_dosya_adi(const std::string& text, bool has_case, const std::string& case_number, int year,
                              int month, int day) {
  return udf::dilekce_dosya_adi(text, has_case ? std::optional<std::string_view>(case_number) : std::nullopt,
                                udf::civil_day{year, month, day});
}

double cm_to_pt(double cm) { return udf::cm_to_pt(cm); }
double cm_to_twip(double cm) { return static_cast<double>(udf::cm_to_twip(cm)); }
double pt_to_twip(double pt) { return static_cast<double>(udf::pt_to_twip(pt)); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_udf) {
  emscripten::function("udfParseXml", &parse_xml);
  emscripten::function("udfXmlToText", &udf_xml_to_text);
  emscripten::function("udfText", &udf_text);
  emscripten::function("udfRenderXml", &render_udf_xml);
  emscripten::function("udfNumberMarker", &number_marker);
  emscripten::function("udfToRoman", &to_roman);
  emscripten::function("udfToAlpha", &to_alpha);
  emscripten::function("udfArgbHex", &argb_hex);
  emscripten::function("udfBulletTable", &bullet_table);
  emscripten::function("udfSatirlaraAyir", &satirlara_ayir);
  emscripten::function("udfSatirStili", &satir_stili);
  emscripten::function("udfBuildContentXml", &build_udf_content_xml);
  emscripten::function("udfDilekceDosyaAdi", &dilekce_dosya_adi);
  emscripten::function("udfCmToPt", &cm_to_pt);
  emscripten::function("udfCmToTwip", &cm_to_twip);
  emscripten::function("udfPtToTwip", &pt_to_twip);
}
