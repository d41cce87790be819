/*
 * Builds the content XML of a UDF document from petition text, and a file name for that document.
 * build_udf_content_xml cleans the text and splits it into lines with satirlara_ayir. It writes
 * one paragraph element per line, whose content runs point into the CDATA copy of the whole text
 * by UTF-16 offset and length. Page format, elements and two fixed styles complete the template.
 * dilekce_dosya_adi picks a title line from the petition, appends the case number and the date,
 * and replaces characters that file names cannot hold.
 */
#include "doravek/udf/writer.hpp"

#include <cstdio>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "doravek/udf/layout.hpp"

namespace doravek::udf {
namespace {

// Valid UTF-8, line breaks unified to LF, characters XML 1.0 cannot carry left out.
std::string writable_text(std::string_view input) {
  // CR LF and a lone CR each become one LF, so a CR LF pair never turns into two line breaks.
  const std::string valid = text::sanitize_utf8(input);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t pos = 0; pos < valid.size();) {
    char32_t c = text::next_code_point(valid, pos);
    if (c == U'\r') {
      if (pos < valid.size() && valid[pos] == '\n') ++pos;
      c = U'\n';
    }
    if ((c < 0x20 && c != U'\t' && c != U'\n') || c == 0xFFFE || c == 0xFFFF) continue;
    text::append_utf8(out, c);
  }
  return out;
}

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Three decimals at most, no trailing zeros ("70.866", "35.433").
std::string points(double value) {
  // Example: 20 prints as "20.000", loses its zeros to "20.", then its dot to "20".
  std::string out = fixed(value, 3);
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

// A value outside the four cases falls back to 0, the same code as sol.
int alignment_code(hizalama h) {
  switch (h) {
    case hizalama::sol: return 0;
    case hizalama::orta: return 1;
    case hizalama::sag: return 2;
    case hizalama::iki_yana: return 3;
  }
  return 0;
}

// Writes one self-closing content run with the fixed family and size; bold appears only when true,
// and offset and length are UTF-16 units of the CDATA text.
void run(std::string& out, bool bold, std::size_t offset, std::size_t length) {
  out += "<content family=\"";
  out += aile;
  out += "\" size=\"" + points(punto) + "\"";
  if (bold) out += " bold=\"true\"";
  out += " startOffset=\"" + std::to_string(offset) + "\" length=\"" + std::to_string(length) + "\" />";
}

// A "]]>" inside the text would end the section, so each one is split across two sections: "a]]>b"
// becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which udf_cdata_text rejoins.
std::string cdata(std::string_view text) {
  std::string out = "<![CDATA[";
  for (std::size_t pos = 0;;) {
    const std::size_t end = text.find("]]>", pos);
    if (end == std::string_view::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, end - pos);
    out += "]]]]><![CDATA[>";
    pos = end + 3;
  }
  return out + "]]>";
}

}  // namespace

std::string build_udf_content_xml(std::string_view petition) {
  const std::string text = writable_text(petition);
  const std::vector<satir> lines = satirlara_ayir(text);

  std::string paragraphs;
  std::size_t offset = 0;
  // The offset advances by each line's length, so successive paragraphs' runs follow one another
  // through the text, assuming lines are separated by exactly one LF in it.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const satir& line = lines[i];
    const satir_stili& style = satir_stili_of(line.tur);
    const std::size_t raw_length = text::utf16_length(line.ham);
    // Every line but the last counts one more unit for its LF: lines "ab" and "c" give runs (0, 3)
    // and (3, 1).
    const std::size_t length = raw_length + (i + 1 < lines.size() ? 1 : 0);

    paragraphs += "<paragraph Alignment=\"" + std::to_string(alignment_code(style.hiza)) +
                  "\" LeftIndent=\"0.0\" RightIndent=\"0.0\"";
    if (style.ilk_satir_cm > 0) paragraphs += " FirstLineIndent=\"" + points(cm_to_pt(style.ilk_satir_cm)) + "\"";
    if (style.once_pt > 0) paragraphs += " SpaceAbove=\"" + fixed(style.once_pt, 1) + "\"";
    if (style.sonra_pt > 0) paragraphs += " SpaceBelow=\"" + fixed(style.sonra_pt, 1) + "\"";
    paragraphs += " LineSpacing=\"" + fixed(satir_araligi - 1, 2) + "\">";
    // A label end strictly inside the line splits it into a bold run for the label and a plain run
    // for the rest, which also carries the LF. At 0 or at the full length, the line gets one run
    // whose weight comes from its style.
    if (line.etiket_sonu && *line.etiket_sonu > 0 && *line.etiket_sonu < raw_length) {
      run(paragraphs, true, offset, *line.etiket_sonu);
      run(paragraphs, false, offset + *line.etiket_sonu, length - *line.etiket_sonu);
    } else {
      run(paragraphs, style.kalin != kalinlik::yok, offset, length);
    }
    paragraphs += "</paragraph>\n";
    offset += length;
  }

  // One margin, converted from centimetres to points, is used for all four sides.
  const std::string margin = points(cm_to_pt(kenar_cm));
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<template format_id=\"1.8\">\n";
  xml += "<content>" + cdata(text) + "</content>\n";
  xml += "<properties><pageFormat mediaSizeName=\"1\" leftMargin=\"" + margin + "\" rightMargin=\"" + margin +
         "\" topMargin=\"" + margin + "\" bottomMargin=\"" + margin +
         "\" paperOrientation=\"1\" headerFOffset=\"20.0\" footerFOffset=\"20.0\" /></properties>\n";
  xml += "<elements resolver=\"hvl-default\">\n" + paragraphs + "</elements>\n";
  xml +=
      "<styles>"
      "<style name=\"default\" description=\"Geçerli\" family=\"Dialog\" size=\"12\" bold=\"false\" italic=\"false\" "
      "foreground=\"-13421773\" "
      "FONT_ATTRIBUTE_KEY=\"javax.swing.plaf.FontUIResource[family=Dialog,name=Dialog,style=plain,size=12]\" />"
      "<style name=\"hvl-default\" description=\"Gövde\" family=\"Times New Roman\" size=\"12\" bold=\"false\" "
      "italic=\"false\" foreground=\"-13421773\" />"
      "</styles>\n</template>\n";
  return xml;
}

// The name reads "<title>[ <case number>] DD.MM.YYYY.udf". The title is the first of the first 60
// non-blank lines that has at most 70 UTF-16 units and no colon or semicolon, and that ends, once
// lowered with Turkish rules, in one of the four spellings of dilekçe or dilekçesi. Without such a
// line the title is "Dilekçe".
std::string dilekce_dosya_adi(std::string_view petition, std::optional<std::string_view> case_number,
                              civil_day today) {
  std::string title = "Dilekçe";
  std::size_t seen = 0;
  std::size_t start = 0;
  // start may equal the size, so a final line without a break is still read; start then passes the
  // size and ends the loop. A CR LF pair leaves an empty piece between its two characters, which
  // is skipped as blank.
  while (start <= petition.size() && seen < 60) {
    std::size_t end = petition.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = petition.size();
    const std::string_view trimmed = text::trim(petition.substr(start, end - start));
    start = end + 1;
    if (trimmed.empty()) continue;
    ++seen;
    const std::string lower = text::to_lower_tr(trimmed);
    const bool fits = text::utf16_length(lower) <= 70 && lower.find_first_of(":;") == std::string::npos;
    const bool named = lower.ends_with("dilekçe") || lower.ends_with("dilekce") || lower.ends_with("dilekçesi") ||
                       lower.ends_with("dilekcesi");
    if (fits && named) {
      std::size_t pos = 0;
      const char32_t first = text::next_code_point(trimmed, pos);
      title.clear();
      // Only the first code point is upper-cased, with Turkish rules; the rest keeps its original
      // case.
      text::append_utf8(title, text::upper_tr(first));
      title += trimmed.substr(pos);
      break;
    }
  }
  std::string name = title;
  // A case number that is empty after trimming is left out; otherwise its trimmed form follows one
  // space.
  if (case_number && !text::trim(*case_number).empty()) name += " " + std::string(text::trim(*case_number));
  char date[32];
  std::snprintf(date, sizeof date, " %02d.%02d.%04d", today.day, today.month, today.year);
  name += date;

  std::string safe;
  for (const char c : name) {
    const bool illegal = static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' ||
                         c == '/' || c == '\\' || c == '|' || c == '?' || c == '*';
    safe += illegal ? '-' : c;
  }
  return safe + ".udf";
}

}  // namespace doravek::udf
