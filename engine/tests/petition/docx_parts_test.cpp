/*
 * Checks the DOCX parts that docx_parts builds from petition text and a title, by parsing each
 * part's XML and reading values back in Word's units. The helpers turn the parts into a
 * path-to-tree map and collect elements by tag in depth-first order. They return "<yok>" for a
 * missing node or attribute, so attr can be given whatever first returns. The tests cover page
 * layout, default styles, the page-number footer and core properties. They then check how each
 * kind of petition line becomes a paragraph, and that empty lines still give paragraphs.
 */
#include "doravek/petition/docx_parts.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "doravek/udf/xml.hpp"

namespace doravek::petition {
namespace {

using udf::xml_node;

// If two parts had the same path, the later one would replace the earlier in the map.
std::map<std::string, xml_node> parsed(std::string_view petition, std::string_view title) {
  std::map<std::string, xml_node> out;
  for (const auto& part : docx_parts(petition, title)) out[part.path] = udf::parse_xml(part.xml);
  return out;
}

std::vector<const xml_node*> all(const xml_node& root, std::string_view tag) {
  std::vector<const xml_node*> found;
  // std::function lets the lambda call itself; visiting a node before its children keeps matches
  // in document order, and the root itself can match.
  std::function<void(const xml_node&)> walk = [&](const xml_node& n) {
    if (n.tag == tag) found.push_back(&n);
    for (const auto& c : n.children) walk(c);
  };
  walk(root);
  return found;
}

std::string attr(const xml_node* n, std::string_view name) {
  const std::string* v = n ? n->attr(name) : nullptr;
  return v ? *v : "<yok>";
}

// Gives nullptr when the tag does not occur, which attr turns into "<yok>".
const xml_node* first(const xml_node& root, std::string_view tag) {
  const auto found = all(root, tag);
  return found.empty() ? nullptr : found.front();
}

TEST(DocxParts, PageTypeFooterAndProperties) {
  auto parts = parsed("METİN", "Dava & dilekçe.docx");
  const xml_node& doc = parts["word/document.xml"];
  // Sizes are in twentieths of a point: 11907 by 16840 is A4, and 1418 on every side is a margin
  // of about 2.5 cm.
  EXPECT_EQ(attr(first(doc, "w:pgSz"), "w:w"), "11907");
  EXPECT_EQ(attr(first(doc, "w:pgSz"), "w:h"), "16840");
  for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"}) EXPECT_EQ(attr(first(doc, "w:pgMar"), side), "1418") << side;

  const xml_node& styles = parts["word/styles.xml"];
  EXPECT_EQ(attr(first(styles, "w:rFonts"), "w:ascii"), "Times New Roman");
  // w:sz counts half-points, so 24 is 12 pt; a line of 360 with lineRule auto is 360/240, or 1.5
  // lines.
  EXPECT_EQ(attr(first(styles, "w:sz"), "w:val"), "24");
  EXPECT_EQ(attr(first(*first(styles, "w:pPrDefault"), "w:spacing"), "w:line"), "360");
  EXPECT_EQ(attr(first(*first(styles, "w:pPrDefault"), "w:spacing"), "w:lineRule"), "auto");

  const xml_node& footer = parts["word/footer1.xml"];
  EXPECT_EQ(attr(first(footer, "w:jc"), "w:val"), "center");
  // 20 half-points gives a 10 pt footer.
  EXPECT_EQ(attr(first(footer, "w:sz"), "w:val"), "20");
  std::string words;
  for (const auto* n : all(footer, "w:t")) words += n->text;
  // Field codes are appended after all the visible text, so the expected string is not in document
  // order.
  for (const auto* n : all(footer, "w:instrText")) words += "{" + n->text + "}";
  EXPECT_EQ(words, "Sayfa 1 / 1{ PAGE }{ NUMPAGES }");

  const xml_node& core = parts["docProps/core.xml"];
  // The title, "&" included, reads back unchanged after parsing.
  EXPECT_EQ(first(core, "dc:creator")->text, "Doravek AI");
  EXPECT_EQ(first(core, "dc:title")->text, "Dava & dilekçe.docx");
}

TEST(DocxParts, ParagraphsFollowTheLineKinds) {
  const std::string petition =
      "İSTANBUL 3. İŞ MAHKEMESİ'NE\n"
      "DAVALI İŞVEREN : Örnek A.Ş.\n"
      "ADRES:\n"
      "AÇIKLAMALAR\n"
      "Davacı\tişçi  iki boşlukla \x01yazıldı ve bu cümle uzun bir gövde paragrafıdır, noktayla biter.\n"
      "Saygılarımla arz ederim.\n"
      "                         Av. Ayşe KAYA";
  auto parts = parsed(petition, "d.docx");
  const auto paragraphs = all(*first(parts["word/document.xml"], "w:body"), "w:p");
  // Seven input lines give seven body paragraphs, and the loop checks that every one has 1.5 line
  // spacing.
  ASSERT_EQ(paragraphs.size(), 7u);
  for (const auto* p : paragraphs) {
    EXPECT_EQ(attr(first(*p, "w:spacing"), "w:line"), "360");
    EXPECT_EQ(attr(first(*p, "w:spacing"), "w:lineRule"), "auto");
  }
  // Flattens each run to its text, reading w:tab as a tab, together with whether the run is bold.
  auto runs = [](const xml_node* p) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto* r : all(*p, "w:r")) {
      std::string t;
      for (const auto& c : r->children) t += c.tag == "w:tab" ? "\t" : c.tag == "w:t" ? c.text : "";
      out.emplace_back(t, first(*r, "w:b") != nullptr);
    }
    return out;
  };
  using runs_t = std::vector<std::pair<std::string, bool>>;
  // The court line is centred and bold as a single run.
  EXPECT_EQ(attr(first(*paragraphs[0], "w:jc"), "w:val"), "center");
  EXPECT_EQ(runs(paragraphs[0]), (runs_t{{"İSTANBUL 3. İŞ MAHKEMESİ'NE", true}}));
  // A label: bold up to and including the colon, the rest plain, spaces kept.
  EXPECT_EQ(runs(paragraphs[1]), (runs_t{{"DAVALI İŞVEREN :", true}, {" Örnek A.Ş.", false}}));
  // 60 twentieths of a point after a label paragraph is 3 pt.
  EXPECT_EQ(attr(first(*paragraphs[1], "w:spacing"), "w:after"), "60");
  // Colon last: the whole line bold and an empty plain run.
  EXPECT_EQ(runs(paragraphs[2]), (runs_t{{"ADRES:", true}, {"", false}}));
  EXPECT_NE(first(*paragraphs[3], "w:keepNext"), nullptr);
  // The heading line stays with the next paragraph and gets 6 pt (120) before it.
  EXPECT_EQ(attr(first(*paragraphs[3], "w:spacing"), "w:before"), "120");
  // Body: justified, first line 709, a tab as w:tab, the control character dropped.
  EXPECT_EQ(attr(first(*paragraphs[4], "w:ind"), "w:firstLine"), "709");
  EXPECT_EQ(attr(first(*paragraphs[4], "w:jc"), "w:val"), "both");
  EXPECT_EQ(runs(paragraphs[4])[0].first.find("Davacı\tişçi  iki boşlukla yazıldı"), 0u);
  // xml:space="preserve" on the body's first w:t is what keeps its double space and leading text
  // as written.
  EXPECT_EQ(all(*paragraphs[4], "w:t").front()->attr("xml:space") ? *all(*paragraphs[4], "w:t").front()->attr("xml:space") : "", "preserve");
  // Signature: kept together and with the next, right aligned, leading spaces kept.
  EXPECT_NE(first(*paragraphs[6], "w:keepLines"), nullptr);
  EXPECT_NE(first(*paragraphs[6], "w:keepNext"), nullptr);
  EXPECT_EQ(attr(first(*paragraphs[6], "w:jc"), "w:val"), "right");
  EXPECT_EQ(runs(paragraphs[6])[0].first, "                         Av. Ayşe KAYA");
}

TEST(DocxParts, EmptyLinesAreEmptyParagraphs) {
  auto parts = parsed("\n\n", "bos.docx");
  const auto paragraphs = all(*first(parts["word/document.xml"], "w:body"), "w:p");
  // "\n\n" holds three lines, all empty, so there are three paragraphs and none has a run.
  ASSERT_EQ(paragraphs.size(), 3u);
  for (const auto* p : paragraphs) EXPECT_EQ(first(*p, "w:r"), nullptr);
}

}  // namespace
}  // namespace doravek::petition
