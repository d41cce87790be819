/*
 * Tests build_udf_content_xml, which turns plain petition text into UDF content XML: a template
 * with the text as CDATA, a fixed page format, two styles and one paragraph per line styled by the
 * kind satirlara_ayir gives it. Runs tile the text in UTF-16 units, each line's break in its last
 * run, and a label line is split into a bold label run and a plain rest. The golden test reparses
 * the output with parse_xml. Round-trip tests read it back with udf_xml_to_text, and
 * dilekce_dosya_adi builds a file name from the text, a case number and a date.
 */
#include "doravek/udf/writer.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doravek/text/utf.hpp"
#include "doravek/udf/layout.hpp"
#include "doravek/udf/reader.hpp"
#include "doravek/udf/xml.hpp"
#include "petition.hpp"

namespace doravek::udf {
namespace {

using attributes = std::vector<std::pair<std::string, std::string>>;

TEST(BuildUdfContentXml, GoldenPetitionAttributeByAttribute) {
  const std::string petition = testing::petition_text();
  const std::string xml = build_udf_content_xml(petition);
  // rfind at position 0 requires the XML declaration and the format_id 1.8 template to open the
  // output.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<template format_id=\"1.8\">", 0), 0u);
  // "]]>" in the text is split across two CDATA sections.
  EXPECT_NE(xml.find("örneği ]]]]><![CDATA[> ve"), std::string::npos);

  const xml_node doc = parse_xml(xml);
  const xml_node& root = *child(doc, "template");
  // Attributes are compared as ordered lists, so both their order and their values are fixed.
  EXPECT_EQ(root.attrs, (attributes{{"format_id", "1.8"}}));
  EXPECT_EQ(child(root, "content")->text, petition);
  // Each margin is 70.866 pt, which is 2.5 cm by cm_to_pt.
  EXPECT_EQ(child(*child(root, "properties"), "pageFormat")->attrs,
            (attributes{{"mediaSizeName", "1"},
                        {"leftMargin", "70.866"},
                        {"rightMargin", "70.866"},
                        {"topMargin", "70.866"},
                        {"bottomMargin", "70.866"},
                        {"paperOrientation", "1"},
                        {"headerFOffset", "20.0"},
                        {"footerFOffset", "20.0"}}));
  const xml_node& styles = *child(root, "styles");
  ASSERT_EQ(styles.children.size(), 2u);
  // foreground -13421773 is #333333 by argb_hex. The second style, hvl-default, is the one the
  // elements node names as its resolver.
  EXPECT_EQ(styles.children[0].attrs,
            (attributes{{"name", "default"},
                        {"description", "Geçerli"},
                        {"family", "Dialog"},
                        {"size", "12"},
                        {"bold", "false"},
                        {"italic", "false"},
                        {"foreground", "-13421773"},
                        {"FONT_ATTRIBUTE_KEY",
                         "javax.swing.plaf.FontUIResource[family=Dialog,name=Dialog,style=plain,size=12]"}}));
  EXPECT_EQ(styles.children[1].attrs, (attributes{{"name", "hvl-default"},
                                                  {"description", "Gövde"},
                                                  {"family", "Times New Roman"},
                                                  {"size", "12"},
                                                  {"bold", "false"},
                                                  {"italic", "false"},
                                                  {"foreground", "-13421773"}}));

  const xml_node& elements = *child(root, "elements");
  EXPECT_EQ(elements.attrs, (attributes{{"resolver", "hvl-default"}}));
  const auto& lines = testing::petition_lines();
  ASSERT_EQ(elements.children.size(), lines.size());

  // Alignment follows the layout style: 0 left, 1 centred for court headings, 2 right for
  // signatures, 3 justified for body and items. FirstLineIndent 35.433 is 1.25 cm in points.
  const std::map<std::string, attributes> paragraph_attrs = {
      {"bos", {{"Alignment", "0"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"LineSpacing", "0.50"}}},
      {"mahkeme", {{"Alignment", "1"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"LineSpacing", "0.50"}}},
      {"etiket",
       {{"Alignment", "0"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"SpaceBelow", "3.0"}, {"LineSpacing", "0.50"}}},
      {"kimlik",
       {{"Alignment", "0"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"SpaceBelow", "3.0"}, {"LineSpacing", "0.50"}}},
      {"bolum",
       {{"Alignment", "0"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"SpaceAbove", "6.0"}, {"SpaceBelow", "6.0"},
        {"LineSpacing", "0.50"}}},
      {"govde",
       {{"Alignment", "3"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"FirstLineIndent", "35.433"},
        {"SpaceBelow", "6.0"}, {"LineSpacing", "0.50"}}},
      {"madde",
       {{"Alignment", "3"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"SpaceBelow", "6.0"}, {"LineSpacing", "0.50"}}},
      {"imza", {{"Alignment", "2"}, {"LeftIndent", "0.0"}, {"RightIndent", "0.0"}, {"LineSpacing", "0.50"}}},
  };
  // Expected run attributes in their emitted order: family and size, bold only when set, then
  // offset and length.
  auto run = [](bool bold, std::size_t offset, std::size_t length) {
    attributes a{{"family", "Times New Roman"}, {"size", "12"}};
    if (bold) a.emplace_back("bold", "true");
    a.emplace_back("startOffset", std::to_string(offset));
    a.emplace_back("length", std::to_string(length));
    return a;
  };

  std::size_t offset = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& [line, kind] = lines[i];
    const xml_node& p = elements.children[i];
    EXPECT_EQ(p.tag, "paragraph");
    EXPECT_EQ(p.attrs, paragraph_attrs.at(kind)) << i << " " << kind;
    // A line's runs span its UTF-16 length plus one unit for its line break, except the last line,
    // which has no break.
    const std::size_t length = text::utf16_length(line) + (i + 1 < lines.size() ? 1 : 0);
    if (kind == "etiket") {
      // The label with its colon bold, the rest of the line with its line break plain.
      const std::size_t label = text::utf16_length(line.substr(0, line.find(':') + 1));
      ASSERT_EQ(p.children.size(), 2u) << i;
      EXPECT_EQ(p.children[0].attrs, run(true, offset, label)) << i;
      EXPECT_EQ(p.children[1].attrs, run(false, offset + label, length - label)) << i;
    } else {
      ASSERT_EQ(p.children.size(), 1u) << i;
      // Court and section headings are one bold run; every other kind is one plain run.
      EXPECT_EQ(p.children[0].attrs, run(kind == "mahkeme" || kind == "bolum", offset, length)) << i;
    }
    offset += length;
  }
  // The runs must tile the whole text with no gap or overlap.
  EXPECT_EQ(offset, text::utf16_length(petition));
}

TEST(BuildUdfContentXml, LabelAloneOnItsLineIsOneBoldRun) {
  const xml_node doc = parse_xml(build_udf_content_xml("BAŞLIK\nDAVACI:\n  Ali"));
  const xml_node& label = child(*child(doc, "template"), "elements")->children[1];
  ASSERT_EQ(label.children.size(), 1u);
  EXPECT_EQ(*label.children[0].attr("bold"), "true");
  // "DAVACI:" is 7 units and its line break is 1 more, so a label alone on its line becomes a
  // single bold run of length 8.
  EXPECT_EQ(*label.children[0].attr("length"), "8");
}

TEST(BuildUdfContentXml, RoundTripKeepsTextAndLineKinds) {
  // These texts cover leading and trailing blank lines, astral characters, a tab, and "]]>"
  // sequences, one of them right after a "]]".
  const std::string texts[] = {
      testing::petition_text(),
      "TEK SATIR",
      "\n\nBAŞTA BOŞ\n\n",
      "𝄞 notalı 😀 başlık\nDAVACI: 😀 Ali\tVeli\n  kimlik ]]> satırı\n\nGereğini arz ederim.\nAv. X",
      "a]]>b]]]]>c",
  };
  for (const std::string& text : texts) {
    const std::string xml = build_udf_content_xml(text);
    const std::string back = udf_xml_to_text(xml);
    // The text must survive the round trip byte for byte and keep the same line kinds, and the
    // CDATA scan alone must recover it too.
    EXPECT_EQ(back, text);
    const auto before = satirlara_ayir(text), after = satirlara_ayir(back);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].tur, after[i].tur) << text << " line " << i;
    EXPECT_EQ(udf_cdata_text(xml), text);
  }
}

TEST(BuildUdfContentXml, DropsCharactersXmlCannotHoldAndUnifiesLineBreaks) {
  // Control characters XML cannot hold are dropped, and "\r\n" and a lone "\r" become "\n". The
  // three-byte sequence after "d" is dropped while the stray 0xFF becomes U+FFFD; tab is kept.
  const std::string xml = build_udf_content_xml(std::string("a\x01\x1f") + "b\r\nc\rd\xEF\xBF\xBF\t\xff" + "e");
  const xml_node doc = parse_xml(xml);
  const xml_node& root = *child(doc, "template");
  EXPECT_EQ(child(root, "content")->text, "ab\nc\nd\t\uFFFDe");
  EXPECT_EQ(udf_xml_to_text(xml), "ab\nc\nd\t\uFFFDe");
  // Every C0 control except tab and line feed must be absent from the raw XML, not only from the
  // parsed text.
  for (char c = 1; c < 0x20; ++c)
    if (c != '\t' && c != '\n') EXPECT_EQ(xml.find(c), std::string::npos) << int(c);
}

TEST(DilekceDosyaAdi, TitleCaseNumberAndDate) {
  const civil_day today{2026, 3, 5};
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string_view> case_number;
    const char* expected;
  } cases[] = {
      {"no title, no case number", "Sayın Hakimliğe\nmetin", std::nullopt, "Dilekçe 05.03.2026.udf"},
      {"title line and case number", "ANKARA 1. İŞ MAHKEMESİNE\n\n  CEVAP DİLEKÇESİ  \nmetin", "2024/123 E.",
       "CEVAP DİLEKÇESİ 2024-123 E. 05.03.2026.udf"},
      {"first letter upper-cased the Turkish way", "itiraz dilekçesi", std::nullopt, "İtiraz dilekçesi 05.03.2026.udf"},
      {"ASCII spelling", "Cevaba cevap dilekcesi", std::nullopt, "Cevaba cevap dilekcesi 05.03.2026.udf"},
      {"a line with a colon is not a title", "KONU: ıslah dilekçesi\nBeyan dilekçe", std::nullopt,
       "Beyan dilekçe 05.03.2026.udf"},
      {"over 70 characters is not a title",
       std::string(71 - 8, 'x') + " dilekçe", std::nullopt, "Dilekçe 05.03.2026.udf"},
      {"empty case number", "x", "  ", "Dilekçe 05.03.2026.udf"},
      {"characters Windows refuses", "x", "2024/5 <\"a\"> |b\\c?*:", "Dilekçe 2024-5 --a-- -b-c--- 05.03.2026.udf"},
  };
  // A title is a line containing "dilekçe" or "dilekce", at most 70 characters and without a
  // colon. It is trimmed and its first letter is upper-cased the Turkish way, else "Dilekçe" is
  // used. A blank case number is skipped. Otherwise "/" and the characters Windows refuses each
  // become "-". The date comes last as day.month.year.
  for (const auto& c : cases) EXPECT_EQ(dilekce_dosya_adi(c.text, c.case_number, today), c.expected) << c.name;

  // Only the first 60 non-empty lines are looked at; blank lines do not count.
  std::string fifty_nine;
  // Each pass adds one non-empty line and one blank line, so the title after 59 passes is the 60th
  // non-empty line and is found; one extra line makes it the 61st and it is ignored.
  for (int i = 0; i < 59; ++i) fifty_nine += "satır\n \n";
  EXPECT_EQ(dilekce_dosya_adi(fifty_nine + "istinaf dilekçesi", std::nullopt, today), "İstinaf dilekçesi 05.03.2026.udf");
  EXPECT_EQ(dilekce_dosya_adi(fifty_nine + "satır\nistinaf dilekçesi", std::nullopt, today), "Dilekçe 05.03.2026.udf");
}

}  // namespace
}  // namespace doravek::udf
