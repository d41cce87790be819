/*
 * Builds the XML parts of a minimal WordprocessingML package for a petition, returned by
 * docx_parts as pairs of package path and content. The body comes from udf::satirlara_ayir, and
 * each line becomes one paragraph. Its spacing, first-line indent, alignment, boldness and keep
 * flags come from the style of that line's type. Text is set in Times New Roman at 12 pt with 1.5
 * line spacing, on A4 with 2.5 cm margins. The section properties reach a "Sayfa N / M" footer
 * through the relationship id rIdFooter, which the document relationships part defines under the
 * same id.
 */
#include "doravek/petition/docx_parts.hpp"

#include <cmath>

#include "doravek/text/utf.hpp"
#include "doravek/udf/layout.hpp"

namespace doravek::petition {
namespace {

using udf::satir_turu;

constexpr const char* xml_head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* w_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* r_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Page: A4 in twentieths of a point (21 × 29.7 cm at 567 per cm), 2.5 cm margins.
constexpr int page_width = 11907;
// 29.7 × 567 = 16839.9, rounded to 16840; the width is 21 × 567 = 11907 and the margin 2.5 × 567 =
// 1417.5, rounded to 1418.
constexpr int page_height = 16840;
constexpr int margin = 1418;
// 360 / 240 = 1.5 with the auto line rule.
constexpr int line_rule = 360;  // 1.5 lines in 240ths
// Sizes are in half points: 24 is 12 pt for the body, 20 is 10 pt for the footer.
constexpr int body_half_points = 24;
constexpr int footer_half_points = 20;

// The characters XML 1.0 permits; anything else cannot appear in the output even when escaped.
bool xml_allowed(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

std::string escape(std::string_view s) {
  std::string out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    // next_code_point advances pos past the decoded character.
    const char32_t c = text::next_code_point(s, pos);
    // Disallowed characters, such as form feed or vertical tab, are dropped silently.
    if (!xml_allowed(c)) continue;
    switch (c) {
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      // An apostrophe is left as is, which is valid in element text and in double-quoted
      // attributes.
      case U'"': out += "&quot;"; break;
      default: text::append_utf8(out, c);
    }
  }
  return out;
}

// Repeats the font and size on every run, matching the defaults in styles_xml.
std::string run_properties(bool bold) {
  return std::string("<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/>") +
         (bold ? "<w:b/><w:bCs/>" : "") + "<w:sz w:val=\"" + std::to_string(body_half_points) + "\"/><w:szCs w:val=\"" +
         std::to_string(body_half_points) + "\"/></w:rPr>";
}

// A run of the text: tabs become w:tab, every piece keeps its spaces (labels are aligned and
// signatures placed with spaces).
std::string run(std::string_view text, bool bold) {
  std::string out = "<w:r>" + run_properties(bold);
  std::size_t start = 0;
  while (true) {
    // Splits at each tab. "A\t\tB" gives text A, two w:tab elements and text B; the empty piece
    // between the tabs writes no w:t.
    const std::size_t tab = text.find('\t', start);
    const std::string_view piece = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    // The last piece is always written, even when empty, so a run that ends in a tab still closes
    // with a w:t.
    if (!piece.empty() || tab == std::string_view::npos) out += "<w:t xml:space=\"preserve\">" + escape(piece) + "</w:t>";
    if (tab == std::string_view::npos) break;
    out += "<w:tab/>";
    start = tab + 1;
  }
  return out + "</w:r>";
}

// sol and any value not listed come out as "left".
const char* alignment(udf::hizalama h) {
  switch (h) {
    case udf::hizalama::orta: return "center";
    case udf::hizalama::sag: return "right";
    case udf::hizalama::iki_yana: return "both";
    case udf::hizalama::sol: break;
  }
  return "left";
}

std::string paragraph(const udf::satir& line) {
  const udf::satir_stili& style = udf::satir_stili_of(line.tur);
  std::string p = "<w:p><w:pPr>";
  // A signature is never left alone at the top of a page: it keeps its lines and stays with what follows.
  if (style.sonrakiyle_birlikte || style.bolunmez) p += "<w:keepNext/>";
  if (style.bolunmez) p += "<w:keepLines/>";
  // Space before and after comes from the style in points, converted to twips; line spacing is
  // always 1.5.
  p += "<w:spacing w:before=\"" + std::to_string(udf::pt_to_twip(style.once_pt)) + "\" w:after=\"" +
       std::to_string(udf::pt_to_twip(style.sonra_pt)) + "\" w:line=\"" + std::to_string(line_rule) + "\" w:lineRule=\"auto\"/>";
  // An indent is written only when the style's first-line indent is positive.
  if (style.ilk_satir_cm > 0) p += "<w:ind w:firstLine=\"" + std::to_string(udf::cm_to_twip(style.ilk_satir_cm)) + "\"/>";
  p += "<w:jc w:val=\"" + std::string(alignment(style.hiza)) + "\"/></w:pPr>";
  // An empty line still gets a paragraph with its spacing, but no run, so it keeps its vertical
  // space.
  if (line.tur == satir_turu::bos) return p + "</w:p>";
  if (line.etiket_sonu) {
    // etiket_sonu counts UTF-16 units, so it is converted to a byte offset into the UTF-8 text
    // first. The label before it is bold and the rest is plain.
    const std::size_t split = text::byte_offset_at_utf16(line.ham, *line.etiket_sonu);
    p += run(std::string_view(line.ham).substr(0, split), true);
    p += run(std::string_view(line.ham).substr(split), false);
  } else {
    p += run(line.ham, style.kalin == udf::kalinlik::var);
  }
  return p + "</w:p>";
}

std::string document_xml(std::string_view petition) {
  std::string body;
  for (const auto& line : udf::satirlara_ayir(petition)) body += paragraph(line);
  // sectPr is the body's last child. Header and footer sit 709 twips (1.25 cm) from the page edge,
  // and the footer reference id must match the one in word/_rels/document.xml.rels.
  return std::string(xml_head) + "<w:document xmlns:w=\"" + w_ns + "\" xmlns:r=\"" + r_ns + "\"><w:body>" + body +
         "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/><w:pgSz w:w=\"" + std::to_string(page_width) +
         "\" w:h=\"" + std::to_string(page_height) + "\"/><w:pgMar w:top=\"" + std::to_string(margin) + "\" w:right=\"" +
         std::to_string(margin) + "\" w:bottom=\"" + std::to_string(margin) + "\" w:left=\"" + std::to_string(margin) +
         "\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
}

// Document defaults repeat the run font and size, set Turkish as the language and zero space after
// paragraphs.
std::string styles_xml() {
  const std::string size = std::to_string(body_half_points);
  return std::string(xml_head) + "<w:styles xmlns:w=\"" + w_ns +
         "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"Times New Roman\" "
         "w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size +
         "\"/><w:lang w:val=\"tr-TR\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"" +
         std::to_string(line_rule) + "\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style></w:styles>";
}

// Emits a complex field as begin, instruction, separate, a cached result of the literal "1", then
// end, each in its own run at footer size.
std::string field(const char* instruction) {
  const std::string props = "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"" +
                            std::to_string(footer_half_points) + "\"/></w:rPr>";
  return "<w:r>" + props + "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>" + props + "<w:instrText xml:space=\"preserve\"> " +
         instruction + " </w:instrText></w:r><w:r>" + props + "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>" + props +
         "<w:t>1</w:t></w:r><w:r>" + props + "<w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string footer_xml() {
  const std::string props = "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"" +
                            std::to_string(footer_half_points) + "\"/></w:rPr>";
  // Text here is not escaped, and the lambda is used only with literal strings.
  auto plain = [&](const char* t) { return "<w:r>" + props + "<w:t xml:space=\"preserve\">" + t + "</w:t></w:r>"; };
  return std::string(xml_head) + "<w:ftr xmlns:w=\"" + w_ns + "\" xmlns:r=\"" + r_ns +
         "\"><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + plain("Sayfa ") + field("PAGE") + plain(" / ") + field("NUMPAGES") +
         "</w:p></w:ftr>";
}

// The title is escaped because it comes from the caller.
std::string core_xml(std::string_view title) {
  return std::string(xml_head) +
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>" + escape(title) +
         "</dc:title><dc:creator>Doravek AI</dc:creator><cp:lastModifiedBy>Doravek AI</cp:lastModifiedBy></cp:coreProperties>";
}

}  // namespace

std::vector<docx_part> docx_parts(std::string_view petition, std::string_view title) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  return {
      {"[Content_Types].xml",
       std::string(xml_head) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
           "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "</Types>"},
      {"_rels/.rels",
       std::string(xml_head) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/>"
                               "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                               "</Relationships>"},
      {"docProps/core.xml", core_xml(title)},
      {"word/document.xml", document_xml(petition)},
      {"word/styles.xml", styles_xml()},
      {"word/footer1.xml", footer_xml()},
      {"word/_rels/document.xml.rels",
       std::string(xml_head) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rIdStyles\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>"
                               "<Relationship Id=\"rIdFooter\" Type=\"" + rel + "footer\" Target=\"footer1.xml\"/>"
                               "</Relationships>"},
  };
}

}  // namespace doravek::petition
