/*
 * Tests reading UDF content XML. udf_xml_to_text walks the elements tree of paragraphs, tables and
 * runs, where each run names a slice of the CDATA content by UTF-16 offset and length. It rebuilds
 * plain text with list markers, tabs and table cells. When the walk covers too little of the
 * content, finds no structure or would blow up the size, the raw content is returned instead.
 * udf_cdata_text scans only the CDATA of the content element, and udf_text tries the structure
 * first, then that scan, and otherwise returns an error.
 */
#include "doravek/udf/reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "doravek/text/turkish.hpp"
#include "fixture.hpp"

namespace doravek::udf {
namespace {

using testing::fixture;

// A minimal document: `text` as the content, `elements` as given.
std::string doc(const std::string& text, const std::string& elements) {
  // Builds the smallest template the reader walks: a format_id, the whole text in one CDATA
  // section and the given elements markup.
  return "<template format_id=\"1.8\"><content><![CDATA[" + text + "]]></content><elements>" + elements +
         "</elements></template>";
}
// One run; start and length are UTF-16 offsets into the content, written as decimal attributes.
std::string run(int start, int length) {
  return "<content startOffset=\"" + std::to_string(start) + "\" length=\"" + std::to_string(length) + "\"/>";
}
// attrs is appended right after the tag name, so it must begin with a space, as in "
// Bulleted=\"true\"".
std::string para(const std::string& inner, const std::string& attrs = "") {
  return "<paragraph" + attrs + ">" + inner + "</paragraph>";
}

TEST(UdfText, ReadsHeaderBodyFooterTablesAndRuns) {
  // Cells on one table row are joined with " | ", rows of a nested table are indented two spaces,
  // and header, body and footer text come out in document order.
  EXPECT_EQ(udf_xml_to_text(fixture("full.xml")),
            "T.C. ANKARA 3. ASLİYE HUKUK MAHKEMESİ\n"
            "\n"
            "DAVACI:\tAyşe Yılmaz 𝄞 nota\n"
            "\n"
            "Ad | Tutar\n"
            "Toplam gider ve harç\n"
            "İç | Dış\n"
            "  a1 | b1\n"
            "\n"
            "Tablodan sonra.\n"
            "Resim: \n"
            "Sayfa iki.\n"
            "\n"
            "Av. Mehmet Kaya");
}

// Each expected chunk may sit anywhere in the output, so the check does not depend on the order of
// the lists in the fixture.
TEST(UdfText, NumbersEveryListTypeAndCountsPerListId) {
  const std::string text = udf_xml_to_text(fixture("lists.xml"));
  for (const char* expected : {
           "1. NUMBER_TYPE_NUMBER_DOT 1\n", "4. NUMBER_TYPE_NUMBER_DOT 4\n",
           "4) NUMBER_TYPE_NUMBER_PARANTHESE 4\n", "2) NUMBER_TYPE_NUMBER_PARANTHESE_2 2\n",
           "3 NUMBER_TYPE_NUMBER_TRE 3\n", "IV. NUMBER_TYPE_ROMAN_BIG_DOT 4\n", "iii. NUMBER_TYPE_ROMAN_SMALL_DOT 3\n",
           "D. NUMBER_TYPE_CHAR_BIG_DOT 4\n", "B. NUMBER_TYPE_CHAR_BIG_2 2\n", "c. NUMBER_TYPE_CHAR_SMALL_DOT 3\n",
           "d) NUMBER_TYPE_CHAR_SMALL_PARANTHESE 4\n", "4. NUMBER_TYPE_UNKNOWN 4\n", "1. no type\n",
           "■ BULLET_TYPE_RECTANGLE\n", "□ BULLET_TYPE_RECTANGLE_D\n", "◆ BULLET_TYPE_DIAMOND\n",
           "◇ BULLET_TYPE_DIAMOND_2\n", "➢ BULLET_TYPE_ARROW\n", "► BULLET_TYPE_TRIANGLE\n",
           "• BULLET_TYPE_UNKNOWN\n", "• no bullet type\n",
           // Two lists interleaved keep their own counters; levels share their list's counter; the
           // paragraphs without a ListId share one counter that a non-numbered one does not advance.
           "1. A1\n2. A2\n1. B1\n3. A3\n1. shared 1\nnot numbered\n2. shared 2"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST(UdfText, FallsBackToTheRawText) {
  // Half of the text is not reachable from any paragraph: the structure is not trusted.
  EXPECT_EQ(udf_xml_to_text(fixture("half.xml")),
            "Birinci paragraf burada.\nİkinci paragraf hiçbir öğeye bağlı değil.\n");
  // The raw fallback still drops zero-width spaces and decodes entities such as &amp;. Coverage
  // counts only non-space characters, so "abcdefghi j" has ten of them.
  struct raw_case {
    const char* name;
    std::string xml;
    std::string expected;
  } const cases[] = {
      {"no elements", "<template><content><![CDATA[a\u200Bb]]></content></template>", "ab"},
      {"no template", "<content>x &amp; y</content>", "x & y"},
      {"walked text blank", doc("text", para(run(0, 0))), "text"},
      {"nothing at all", "", ""},
      // 9 of 10 non-space characters covered is enough …
      {"90 percent covered", doc("abcdefghi j", para(run(0, 9))), "abcdefghi"},
      // … 8 of 10 is not.
      {"80 percent covered", doc("abcdefgh ij", para(run(0, 8))), "abcdefgh ij"},
  };
  for (const auto& c : cases) EXPECT_EQ(udf_xml_to_text(c.xml), c.expected) << c.name;
}

TEST(UdfText, RunRules) {
  struct run_case {
    const char* name;
    std::string xml;
    std::string expected;
  } const cases[] = {
      {"offsets count UTF-16 units", doc("😀ab\ncd", para(run(0, 5)) + para(run(5, 2))), "😀ab\ncd"},
      {"outside the text is clipped", doc("abc", para(run(0, 99)) + para(run(7, 2))), "abc\n"},
      {"negative offset and length count as 0",
       doc("abc", para("<content startOffset=\"-5\" length=\"3\"/>") + para("<content startOffset=\"1\" length=\"-1\"/>" + run(0, 3))),
       "abc\n"},
      {"an empty run ends the paragraph", doc("abc", para(run(0, 1) + run(3, 1) + run(1, 2)) + para(run(1, 2))), "a\nbc"},
      {"only the last line break goes", doc("a\n\nbc", para(run(0, 3)) + para("<tab/>" + run(3, 2))), "a\n\n\tbc"},
      {"tabs and spaces", doc("ab", para(run(0, 1) + "<tab/><space/>" + run(1, 1))), "a\t b"},
      {"zero-width spaces are dropped", doc("a\u200B\u200Bb", para(run(0, 4))), "ab"},
      {"a split surrogate pair joins again", doc("x😀y", para(run(0, 2) + run(2, 2))), "x😀y"},
      {"the empty-paragraph placeholder", doc("a" + std::string(19, 'b'), para(run(0, 1)) + para(run(1, 19))),
       "\n" + std::string(19, 'b')},
      {"a list item is never the placeholder", doc("a\n", para(run(0, 1), " Bulleted=\"true\"") + para(run(0, 1))), "• a\n"},
  };
  // Runs past the end of the text are clipped. A zero-length run ends its paragraph, so later runs
  // in it are skipped. A paragraph's final line break is dropped once. tab and space elements emit
  // their characters. A surrogate pair split across two runs is joined again. A paragraph marked
  // Bulleted gets "• " and is never read as the placeholder.
  for (const auto& c : cases) EXPECT_EQ(udf_xml_to_text(c.xml), c.expected) << c.name;
}

TEST(UdfText, BrokenXmlStillReads) {
  // The fixture is not well-formed XML, yet its text still comes out with &amp; decoded.
  EXPECT_EQ(udf_xml_to_text(fixture("broken.xml")), "Ali & Veli\nİkinci satır");
}

TEST(UdfText, EmptyDocumentIsAnEmptyLine) {
  // The walked text of a document with one empty paragraph is blank after trimming, and udf_text
  // gives exactly one line break for it.
  EXPECT_EQ(text::trim(udf_xml_to_text(fixture("empty_paragraph.xml"))), "");
  EXPECT_EQ(udf_text(fixture("empty_paragraph.xml")).value(), "\n");
}

TEST(UdfText, HostileRunsStayProportional) {
  // Thousands of runs pointing at the whole text would multiply it; the reader gives the raw text.
  const std::string text(100000, 'x');
  std::string paragraphs;
  // 3000 runs of 100000 characters would give 300 million characters; instead the reader returns
  // the text once, and the HTML stays under 40 MiB.
  for (int i = 0; i < 3000; ++i) paragraphs += para(run(0, 100000));
  EXPECT_EQ(udf_xml_to_text(doc(text, paragraphs)), text);
  EXPECT_LT(render_udf_xml(doc(text, paragraphs)).size(), 40u * 1024 * 1024);
}

TEST(UdfCdataText, JoinsSectionsUpToTheClosingTag) {
  // Adjacent CDATA sections are joined, which is how "]]>" survives when split across two of them.
  // Zero-width spaces are dropped. Only CDATA inside a content element counts, so plain text,
  // another tag name or an unclosed section give "".
  EXPECT_EQ(udf_cdata_text("<template><content><![CDATA[a]]]]><![CDATA[>b]]><![CDATA[\u200Bc]]></content>"), "a]]>bc");
  EXPECT_EQ(udf_cdata_text("<content attr=\"1\"><![CDATA[x]]></content>"), "x");
  EXPECT_EQ(udf_cdata_text("<content>text</content>"), "");
  EXPECT_EQ(udf_cdata_text("<contents><![CDATA[x]]></contents>"), "");
  EXPECT_EQ(udf_cdata_text("<content><![CDATA[never closed"), "");
}

TEST(UdfTextResult, StructureThenCdataThenError) {
  EXPECT_EQ(udf_text(fixture("broken.xml")).value(), "Ali & Veli\nİkinci satır");
  // The parser stops at the unterminated comment; the CDATA scan still finds the text behind it.
  const auto behind_comment = udf_text("<!-- <template><content><![CDATA[saklı]]></content>");
  ASSERT_TRUE(behind_comment);
  EXPECT_EQ(*behind_comment, "saklı");
  // With no content element, both the structure and the CDATA scan fail, and the error carries a
  // Turkish message.
  const auto nothing = udf_text("<template><elements/></template>");
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().message, "UDF içeriği okunamadı.");
}

}  // namespace
}  // namespace doravek::udf
