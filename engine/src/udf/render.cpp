/*
 * Turns UDF XML into one HTML page string. render_udf_xml loads the document, and a renderer
 * writes a page div holding the header, body and footer blocks of the elements node, or the plain
 * text lines when that node is missing. Paragraphs, tables and page breaks each get their own
 * markup, and table cells recurse back into block. One list_counters instance serves every
 * paragraph, header and cells included, so numbering follows document order. All output goes into
 * one string, which emit checks against a budget set by the input size; going over throws
 * over_budget, and page catches it and closes the page early.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>

#include "doravek/text/utf.hpp"
#include "doravek/udf/lists.hpp"
#include "doravek/udf/reader.hpp"
#include "document.hpp"

namespace doravek::udf {
namespace {

using detail::document;
using detail::run_piece;

// Thrown by emit when the output passes the budget; page is the only place that catches it.
struct over_budget {};

// Style numbers: rounded to hundredths, no trailing zeros.
std::string fmt(double value) {
  // Nothing on a page is a billion points; larger values are clamped so the text stays a number.
  double rounded = std::round(std::clamp(value, -1e9, 1e9) * 100) / 100;
  // A value such as -0.001 rounds to -0, which %.2f would print as "-0.00".
  if (rounded == 0) rounded = 0;  // no "-0"
  char buf[64];
  // Example: 14.173 prints "14.17", 12.5 prints "12.50" and is cut to "12.5", and 3 becomes "3".
  // %.2f always writes a full stop, so the trimming stops there at the latest.
  std::snprintf(buf, sizeof buf, "%.2f", rounded);
  std::string out = buf;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

// Covers the five characters that matter in element text and in quoted attribute values.
void escape_into(std::string& out, std::string_view raw) {
  for (char c : raw) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// A font name goes inside a quoted CSS string in a style attribute: characters that could end the
// string or the declaration are left out.
std::string css_font_name(std::string_view family) {
  std::string out;
  for (char c : family) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\'' || c == '"' || c == '\\' || c == ';' || c == '{' ||
        c == '}' || c == '(' || c == ')' || c == '<' || c == '>' || c == '&')
      continue;
    out += c;
  }
  return out;
}

// False when the attribute is missing, so a missing value and a different value are treated alike.
bool attr_is(const xml_node& node, std::string_view name, std::string_view value) {
  const std::string* found = node.attr(name);
  return found && *found == value;
}

// Reads the comma-separated columnSpans list through num on a throwaway node, so each entry is
// parsed exactly like an attribute. A value that num reads as zero or less becomes 100, and at
// most 1000 entries are taken. Example: "50,150" gives 50 and 150.
std::vector<double> weights(const xml_node& node) {
  std::vector<double> out;
  const std::string* spans = node.attr("columnSpans");
  if (!spans) return out;
  std::string_view rest = *spans;
  while (!rest.empty() && out.size() < 1000) {
    const std::size_t comma = rest.find(',');
    xml_node holder;
    holder.attrs.emplace_back("v", std::string(rest.substr(0, comma)));
    const double w = num(holder, "v", 100);
    out.push_back(w > 0 ? w : 100);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

class renderer {
 public:
  // Example: a 10000-byte file with 2000 text units gets a budget of 320000 + 16000 + 1048576 =
  // 1384576 bytes of output.
  explicit renderer(const document& doc, std::size_t input_size)
      : m_doc(doc), m_budget(32 * input_size + 8 * doc.text.size() + 1024 * 1024) {}

  std::string page() {
    const xml_node* properties = child(*m_doc.root, "properties");
    const xml_node* format = properties ? child(*properties, "pageFormat") : nullptr;
    xml_node none;
    const xml_node& pf = format ? *format : none;
    double width = 595.28, height = 841.89;
    // A4 in points; paperOrientation 2 swaps the sides for landscape.
    if (num(pf, "paperOrientation", 1) == 2) std::swap(width, height);
    m_out += "<div class=\"udf-page\" style=\"box-sizing:border-box;width:" + fmt(width) + "pt;min-height:" +
             fmt(height) + "pt;padding:" + fmt(num(pf, "topMargin", 14.17)) + "pt " +
             fmt(num(pf, "rightMargin", 28.35)) + "pt " + fmt(num(pf, "bottomMargin", 14.17)) + "pt " +
             fmt(num(pf, "leftMargin", 42.52)) +
             "pt;margin:0 auto;background:#fff;color:#000;box-shadow:0 1px 4px rgba(0,0,0,0.15);"
             "max-width:100%;font-family:'Times New Roman',serif;font-size:12pt\">";
    // After over_budget, m_out ends wherever the last emit stopped, possibly inside open elements,
    // and only the page div is closed.
    try {
      if (m_doc.elements) {
        for (const char* part : {"header", "body", "footer"}) section(part);
      } else {
        plain_lines();
      }
    } catch (const over_budget&) {
      // The page is closed with what fits.
    }
    m_out += "</div>";
    // m_out is moved out, so page is meant to run once per renderer.
    return std::move(m_out);
  }

 private:
  void section(std::string_view part) {
    std::vector<const xml_node*> blocks;
    for (const xml_node& node : m_doc.elements->children) {
      const bool is_header = node.tag == "header", is_footer = node.tag == "footer";
      // The body takes, in order, every element child that is not a header or footer. Header and
      // footer take the children of each such node, and several such nodes run together.
      if (part == "body" && !is_header && !is_footer) blocks.push_back(&node);
      if ((part == "header" && is_header) || (part == "footer" && is_footer))
        for (const xml_node& b : node.children) blocks.push_back(&b);
    }
    if (blocks.empty()) return;
    const bool wrap = part != "body";
    if (wrap) m_out += "<div class=\"udf-" + std::string(part) + "\">";
    for (const xml_node* b : blocks) block(*b);
    if (wrap) m_out += "</div>";
  }

  void plain_lines() {
    std::u16string text = m_doc.text;
    // Zero-width spaces are dropped only here, for display. Lines split on \n alone, and an empty
    // line becomes <br> so that it keeps its height.
    detail::drop_zero_width_spaces(text);
    std::size_t start = 0;
    while (true) {
      const std::size_t nl = text.find(u'\n', start);
      const std::u16string_view line = std::u16string_view(text).substr(start, nl == std::u16string::npos ? text.npos : nl - start);
      if (line.empty()) {
        emit("<br>");
      } else {
        emit("<p style=\"" + std::string(base_paragraph) + "\">");
        escape_into(m_out, text::utf16_to_utf8(line));
        emit("</p>");
      }
      if (nl == std::u16string::npos) break;
      start = nl + 1;
    }
  }

  void block(const xml_node& node) {
    // Tags other than these three produce no output.
    if (node.tag == "paragraph") paragraph(node);
    else if (node.tag == "table") table(node);
    else if (node.tag == "page-break")
      emit("<div style=\"text-align:center;color:#999;margin:6pt 0\">──────── Sayfa Sonu ────────</div>");
  }

  static constexpr std::string_view base_paragraph =
      "margin:0;white-space:pre-wrap;overflow-wrap:anywhere;word-break:break-word;tab-size:8";

  void paragraph(const xml_node& p) {
    std::string style(base_paragraph);
    const double alignment = num(p, "Alignment", 0);
    // Alignment 1 is center, 2 is right and 3 is justify; 0 and any other value give left.
    style += alignment == 1 ? ";text-align:center" : alignment == 2 ? ";text-align:right"
             : alignment == 3 ? ";text-align:justify" : ";text-align:left";
    const double above = num(p, "SpaceAbove", 0), below = num(p, "SpaceBelow", 0);
    if (above != 0) style += ";margin-top:" + fmt(above) + "pt";
    if (below != 0) style += ";margin-bottom:" + fmt(below) + "pt";
    const double spacing = num(p, "LineSpacing", 0);
    // LineSpacing is added to single spacing, so 0.5 gives line-height 1.5; zero or a negative
    // value leaves the default.
    if (spacing > 0) style += ";line-height:" + fmt(1 + spacing);
    const double left = num(p, "LeftIndent", 0), right = num(p, "RightIndent", 0);
    // marker_for advances its list's counter, so it must run once per paragraph and in document
    // order.
    const auto marker = m_counters.marker_for(p);
    if (marker) {
      const double level = std::max(0.0, std::trunc(num(p, "ListLevel", 0)));
      // Hanging indent: level 1 with LeftIndent 0 gives margin-left 36pt, and the -18pt text
      // indent pulls the marker back into that margin. FirstLineIndent is ignored for list
      // paragraphs.
      style += ";margin-left:" + fmt((level + 1) * 18 + left) + "pt;text-indent:-18pt";
      if (right > 0) style += ";margin-right:" + fmt(right) + "pt";
    } else {
      const double first = num(p, "FirstLineIndent", 0);
      if (left != 0) style += ";margin-left:" + fmt(left) + "pt";
      if (right != 0) style += ";margin-right:" + fmt(right) + "pt";
      if (first != 0) style += ";text-indent:" + fmt(first) + "pt";
    }
    emit("<p style=\"" + style + "\">");
    if (marker) {
      m_out += "<span style=\"display:inline-block;min-width:14pt;text-indent:0\">";
      escape_into(m_out, *marker);
      m_out += "</span>";
    }
    // read_runs grows covered, but the renderer does not use the total.
    std::size_t covered = 0;
    const auto runs = detail::read_runs(p, m_doc.text, covered);
    bool wrote = false;
    if (!runs.empty_line) {
      for (const run_piece& piece : runs.pieces) {
        if (piece.kind == run_piece::image) wrote = image(*piece.node) || wrote;
        else if (!piece.value.empty()) span(piece), wrote = true;
      }
    }
    // A paragraph with no text or picture written, the editor's empty-line placeholder included,
    // gets <br> so that it keeps a line's height; a marker alone counts as content.
    if (!wrote && !marker) m_out += "<br>";
    emit("</p>");
  }

  void span(const run_piece& piece) {
    std::string style;
    // Only text pieces carry run attributes; tab, space and other non-image pieces become a bare
    // span holding their value.
    if (piece.kind == run_piece::text) {
      const xml_node& run = *piece.node;
      const std::string* family = run.attr("family");
      // Times New Roman and size 12 are the page defaults, so they add no style.
      if (family && *family != "Times New Roman") style += "font-family:'" + css_font_name(*family) + "';";
      const double size = num(run, "size", 12);
      if (size != 12) style += "font-size:" + fmt(size) + "pt;";
      if (attr_is(run, "bold", "true")) style += "font-weight:bold;";
      if (attr_is(run, "italic", "true")) style += "font-style:italic;";
      const bool under = attr_is(run, "underline", "true"), strike = attr_is(run, "strikethrough", "true");
      if (under || strike)
        style += std::string("text-decoration:") + (under ? "underline" : "") + (under && strike ? " " : "") +
                 (strike ? "line-through" : "") + ";";
      if (run.has_attr("foreground")) {
        const double fg = num(run, "foreground", -16777216);
        // The default -16777216 would print as #000000, the page's text colour, so it is left out;
        // background -1 would print as #ffffff, the page's background, and is left out the same
        // way.
        if (fg != -16777216) style += "color:" + argb_hex(fg) + ";";
      }
      if (run.has_attr("background")) {
        const double bg = num(run, "background", -1);
        if (bg != -1) style += "background-color:" + argb_hex(bg) + ";";
      }
    }
    // Drops the trailing ; left by the last declaration.
    if (!style.empty()) style.pop_back();
    m_out += style.empty() ? "<span>" : "<span style=\"" + style + "\">";
    escape_into(m_out, text::utf16_to_utf8(piece.value));
    emit("</span>");
  }

  bool image(const xml_node& node) {
    const std::string* data = node.attr("imageData");
    // Returns false when there is no picture data, so the paragraph may still fall back to <br>.
    if (!data || data->empty()) return false;
    // The type is chosen from the start of the base64 text; anything not recognised as JPEG or GIF
    // is labelled PNG.
    const char* type = data->starts_with("/9j/") ? "image/jpeg" : data->starts_with("R0lGOD") ? "image/gif" : "image/png";
    std::string style = "max-width:100%";
    const double w = num(node, "width", 0), h = num(node, "height", 0);
    if (w > 0) style += ";width:" + fmt(w) + "pt";
    if (h > 0) style += ";height:" + fmt(h) + "pt";
    m_out += "<img alt=\"\" style=\"" + style + "\" src=\"data:" + type + ";base64,";
    // Base64 has no character that needs escaping; anything else is not a picture and is left out.
    for (char c : *data)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=')
        m_out += c;
    emit("\">");
    return true;
  }

  // The border settings a cell inherits from its table. sides is a bit set where 1 is top, 2
  // right, 4 bottom and 8 left, so the default 15 means all four.
  struct border {
    std::string style;
    bool has_style = false;
    double width = 0.5;
    double color = 0;
    long long sides = 15;
  };

  static border borders_of(const xml_node& node, border inherited) {
    if (const std::string* style = node.attr("borderStyle")) inherited.style = *style, inherited.has_style = true;
    inherited.width = num(node, "borderWidth", inherited.width);
    inherited.color = num(node, "borderColor", inherited.color);
    // Each attribute present on node overrides the inherited value. borderSpec is clamped and
    // truncated before the cast, so a huge or fractional value still gives a defined bit set.
    inherited.sides = static_cast<long long>(std::trunc(std::clamp(num(node, "borderSpec", double(inherited.sides)), -1e9, 1e9)));
    return inherited;
  }

  void table(const xml_node& t) {
    std::string style = "border-collapse:collapse;table-layout:fixed;width:100%";
    if (attr_is(t, "align", "center")) style += ";margin-left:auto;margin-right:auto";
    else if (attr_is(t, "align", "right")) style += ";margin-left:auto;margin-right:0";
    emit("<table style=\"" + style + "\"><tbody>");
    std::vector<double> columns = weights(t);
    const double count = num(t, "columnCount", 0);
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(std::min(count, 1000.0)) : 0;
    // Weights come from columnSpans and are padded with 100 up to columnCount, which is capped at
    // 1000 columns.
    if (columns.size() < wanted) columns.resize(wanted, 100);
    const border table_border = borders_of(t, border{});
    for (const xml_node& row : t.children) {
      if (row.tag != "row") continue;
      // When a row has its own columnSpans, those weights replace the table's for that row.
      const std::vector<double> own = weights(row);
      std::vector<std::pair<const xml_node*, double>> cells;
      double total = 0;
      std::size_t position = 0;
      for (const xml_node& cell : row.children) {
        if (cell.tag != "cell") continue;
        const double span = std::trunc(num(cell, "colspan", 1));
        double weight;
        // A spanning cell weighs 100 for each column it covers, ignoring the listed weights, and
        // the position moves past all of those columns.
        if (span > 1) weight = std::min(span, 1000.0) * 100;
        else if (!own.empty()) weight = position < own.size() ? own[position] : 100;
        else weight = position < columns.size() ? columns[position] : 100;
        position += span > 1 ? static_cast<std::size_t>(std::min(span, 1000.0)) : 1;
        cells.emplace_back(&cell, weight);
        total += weight;
      }
      const double height = num(row, "height_min", 0);
      emit(height > 0 ? "<tr style=\"height:" + fmt(height) + "pt\">" : std::string("<tr>"));
      for (const auto& [cell, weight] : cells) this->cell(*cell, weight, total, height, table_border);
      emit("</tr>");
    }
    emit("</tbody></table>");
  }

  void cell(const xml_node& c, double weight, double total, double height, const border& inherited) {
    // Widths are shares of the row total: weights 100 and 300 give 25% and 75%, and rounding can
    // make the sum differ from 100.
    std::string style = "width:" + std::to_string(static_cast<long long>(std::round(total > 0 ? weight / total * 100 : 0))) +
                        "%;padding:3pt;vertical-align:";
    const std::string* align = c.attr("align");
    const std::string_view a = align ? std::string_view(*align) : std::string_view();
    // vcenter, center and middle all mean middle; any value other than these and bottom gives top.
    style += (a == "vcenter" || a == "center" || a == "middle") ? "middle" : a == "bottom" ? "bottom" : "top";
    if (height > 0) style += ";height:" + fmt(height) + "pt";
    if (c.has_attr("fillColor")) {
      const double fill = num(c, "fillColor", -1);
      // 16777215 and -1 both print as #ffffff, the page background, so no fill is written.
      if (fill != 16777215 && fill != -1) style += ";background-color:" + argb_hex(fill);
    }
    const border b = borders_of(c, inherited);
    // borderStyle-none, set on the cell or inherited from the table, hides every side; otherwise
    // each bit set in sides draws that side. Example: sides 5 draws top and bottom.
    if (!(b.has_style && b.style == "borderStyle-none")) {
      const std::string line = fmt(b.width) + "pt solid " + argb_hex(b.color);
      static constexpr struct {
        long long bit;
        const char* side;
      } sides[] = {{1, "top"}, {2, "right"}, {4, "bottom"}, {8, "left"}};
      for (const auto& s : sides)
        if (b.sides & s.bit) style += std::string(";border-") + s.side + ":" + line;
    }
    const double span = std::trunc(num(c, "colspan", 1));
    std::string open = "<td";
    if (span > 1) open += " colspan=\"" + std::to_string(static_cast<long long>(std::min(span, 1000.0))) + "\"";
    emit(open + " style=\"" + style + "\">");
    const std::size_t before = m_out.size();
    for (const xml_node& inner : c.children)
      if (inner.tag == "paragraph" || inner.tag == "table") block(inner);
    // When no nested paragraph or table wrote anything, the cell gets <br> so that it still holds
    // a line.
    if (m_out.size() == before) m_out += "<br>";
    emit("</td>");
  }

  void emit(std::string_view html) {
    m_out += html;
    // Only emit checks the budget, so text appended straight to m_out is counted at the next emit.
    if (m_out.size() > m_budget) throw over_budget{};
  }

  const document& m_doc;
  detail::list_counters m_counters;
  std::string m_out;
  const std::size_t m_budget;
};

}  // namespace

std::string render_udf_xml(std::string_view xml) {
  const document doc = detail::load(xml);
  // The input size sets the output budget.
  return renderer(doc, xml.size()).page();
}

}  // namespace doravek::udf
