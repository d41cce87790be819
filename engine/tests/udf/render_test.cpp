/*
 * Tests render_udf_xml, which turns UDF content XML into one HTML page div. Page size and margins
 * come from pageFormat, and there are header and footer divs. Paragraphs become p elements with
 * inline styles, and runs become spans that carry only what differs from the page defaults. Tables
 * get percentage widths and borders, and lists get markers. The checks search for exact fragments,
 * so any change in style order or number formatting shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "doravek/udf/reader.hpp"
#include "fixture.hpp"

namespace doravek::udf {
namespace {

using testing::fixture;

::testing::AssertionResult has(const std::string& html, const std::string& part) {
  // Returning an AssertionResult makes a failure print the missing fragment and the whole HTML,
  // not just false.
  if (html.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing: " << part << "\nin: " << html;
}

TEST(RenderUdf, PageParagraphsAndRuns) {
  const std::string html = render_udf_xml(fixture("full.xml"));
  // rfind at position 0 matches only a prefix, so the output must open with the page div.
  EXPECT_EQ(html.rfind("<div class=\"udf-page\" style=\"", 0), 0u);
  // The page is A4 in points, 595.28 by 841.89, and the padding lists top, right, bottom and left.
  for (const char* part : {
           "width:595.28pt;min-height:841.89pt;padding:14.17pt 28.35pt 14.17pt 42.52pt",
           "font-family:'Times New Roman',serif;font-size:12pt",
           // the header comes first, its paragraph centred
           "<div class=\"udf-header\"><p style=\"margin:0;white-space:pre-wrap;overflow-wrap:anywhere;"
           "word-break:break-word;tab-size:8;text-align:center\"><span>T.C. ANKARA 3. ASLİYE HUKUK MAHKEMESİ</span></p></div>",
           // paragraph settings, then only what differs from the page in each run
           "text-align:left;margin-top:6pt;line-height:1.5;margin-left:10pt;text-indent:20pt\">"
           "<span style=\"font-family:'Arial';font-size:14pt;font-weight:bold\">DAVACI</span><span>:</span>"
           "<span>\t</span><span>Ayşe Yılmaz</span><span> </span>"
           "<span style=\"font-style:italic;color:#333333;background-color:#ffff00\">𝄞 nota</span></p>",
           // an empty paragraph is a line break
           "text-align:left\"><br></p>",
           "<img alt=\"\" style=\"max-width:100%;width:50pt;height:40pt\" src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==\">",
           "<div style=\"text-align:center;color:#999;margin:6pt 0\">──────── Sayfa Sonu ────────</div>",
           "<div class=\"udf-footer\">",
       })
    EXPECT_TRUE(has(html, part));
  // The header precedes body text, the last page's text precedes the footer, and the output closes
  // with a div.
  EXPECT_LT(html.find("udf-header"), html.find("DAVACI"));
  EXPECT_LT(html.find("Sayfa iki."), html.find("udf-footer"));
  EXPECT_EQ(html.substr(html.size() - 6), "</div>");
}

TEST(RenderUdf, TablesWeightsBordersAndCells) {
  const std::string html = render_udf_xml(fixture("full.xml"));
  // Borders set only on the top and bottom of the fixture's cells, shared by the expected cell
  // styles below.
  const std::string border = ";border-top:1pt solid #0000ff;border-bottom:1pt solid #0000ff";
  for (const std::string& part : std::initializer_list<std::string>{
           std::string("<table style=\"border-collapse:collapse;table-layout:fixed;width:100%;margin-left:auto;margin-right:auto\">"),
           // weights 200,100 padded with 100 up to three columns: 200 of 300 and 100 of 300
           "<td style=\"width:67%;padding:3pt;vertical-align:top" + border + "\">",
           "<td style=\"width:33%;padding:3pt;vertical-align:middle;background-color:#cccccc" + border + "\">",
           // a colspan weighs 100 per column; an empty cell is a line break
           "<td colspan=\"2\" style=\"width:100%;padding:3pt;vertical-align:top" + border + "\">",
           "<br></td>",
           // the row's own weights win over the table's; its minimum height goes to the row and cells
           "<tr style=\"height:20pt\"><td style=\"width:30%;padding:3pt;vertical-align:top;height:20pt" + border + "\">",
           "<td style=\"width:70%;",
           // the nested table has its own defaults: every side, 0.5 pt, black
           "<td style=\"width:50%;padding:3pt;vertical-align:top;border-top:0.5pt solid #000000;"
           "border-right:0.5pt solid #000000;border-bottom:0.5pt solid #000000;border-left:0.5pt solid #000000\">",
       })
    EXPECT_TRUE(has(html, part));
  EXPECT_EQ(html.find("background-color:#ffffff"), std::string::npos);  // -1 is no fill

  // borderStyle-none on the table removes every border, even when the cell carries its own
  // borderSpec.
  const std::string none = render_udf_xml(
      "<template><content>x</content><elements><table borderStyle=\"borderStyle-none\"><row><cell borderSpec=\"15\">"
      "<paragraph><content startOffset=\"0\" length=\"1\"/></paragraph></cell></row></table></elements></template>");
  EXPECT_EQ(none.find("border-top"), std::string::npos);
}

TEST(RenderUdf, ListsOrientationAndPlainText) {
  const std::string lists = render_udf_xml(fixture("lists.xml"));
  // Each list level indents 18 pt with a hanging −18 pt first line, and the marker sits in an
  // inline-block at least 14 pt wide.
  EXPECT_TRUE(has(lists, "margin-left:18pt;text-indent:-18pt\"><span style=\"display:inline-block;min-width:14pt;"
                         "text-indent:0\">IV.</span>"));
  // A second-level item is indented 36 pt and shares its list's counter with the first level.
  EXPECT_TRUE(has(lists, "margin-left:36pt;text-indent:-18pt\"><span style=\"display:inline-block;min-width:14pt;"
                         "text-indent:0\">2.</span><span>A2</span>"));
  EXPECT_TRUE(has(lists, ">►</span><span>BULLET_TYPE_TRIANGLE</span>"));

  // With no elements the content is rendered line by line. paperOrientation 2 swaps width and
  // height, an empty line becomes br, and "&lt;" stays escaped.
  const std::string landscape = render_udf_xml(
      "<template><content>a\n\nb &lt;c&gt;</content><properties><pageFormat paperOrientation=\"2\" "
      "topMargin=\"70.866\"/></properties></template>");
  // topMargin 70.866 is written rounded to 70.87 pt, while the other sides keep the default
  // margins.
  EXPECT_TRUE(has(landscape, "width:841.89pt;min-height:595.28pt;padding:70.87pt 28.35pt 14.17pt 42.52pt"));
  EXPECT_TRUE(has(landscape, ">a</p><br><p style=\"margin:0;white-space:pre-wrap;overflow-wrap:anywhere;"
                             "word-break:break-word;tab-size:8\">b &lt;c&gt;</p></div>"));
}

TEST(RenderUdf, StyleNumbersAreRoundedAndBounded) {
  const std::string html = render_udf_xml(
      "<template><content>abc</content><elements><paragraph LeftIndent=\"1e300\" RightIndent=\"2.006\" "
      "FirstLineIndent=\"-0.001\" SpaceAbove=\"3.10\"><content startOffset=\"0\" length=\"3\"/></paragraph>"
      "</elements></template>");
  // Style numbers are rounded to two decimals with trailing zeros dropped: 2.006 becomes 2.01 and
  // 3.10 becomes 3.1. 1e300 is clamped to 1000000000, and −0.001 rounds to 0.
  EXPECT_TRUE(has(html, "margin-top:3.1pt;margin-left:1000000000pt;margin-right:2.01pt;text-indent:0pt\">"));
}

TEST(RenderUdf, EscapesEveryTextAndAttributeValue) {
  const std::string hostile =
      "<template><content><![CDATA[<script>alert('x')</script> & \"q\"]]></content><elements>"
      "<paragraph><content startOffset=\"0\" length=\"40\" family=\"x';background:url(http://e/)\" "
      "foreground=\"&quot;red\"/><image imageData='\" onerror=\"alert(1)' width=\"1\"/></paragraph>"
      "</elements></template>";
  // Content text has &, <, > and quotes turned into entities. Run font, colour and image data must
  // not break out of their attribute or style values.
  const std::string html = render_udf_xml(hostile);
  EXPECT_TRUE(has(html, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"));
  for (const char* forbidden : {"<script", "url(", " onerror", "\"red"})
    EXPECT_EQ(html.find(forbidden), std::string::npos) << forbidden;
}

}  // namespace
}  // namespace doravek::udf
