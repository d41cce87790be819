#include "doravek/office/excel.hpp"

#include <gtest/gtest.h>

#include "../../cli/xlsx_package.hpp"
#include "test_files.hpp"

namespace doravek::office {
namespace {

constexpr const char* workbook_head =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";

std::string workbook(const std::string& sheets) { return workbook_head + sheets + "</sheets></workbook>"; }

std::string relationships(const std::string& items) {
  return R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         items + "</Relationships>";
}

std::string relationship(const std::string& id, const std::string& target) {
  return R"(<Relationship Id=")" + id + R"(" Type="worksheet" Target=")" + target + R"("/>)";
}

std::string sheet(const std::string& rows) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         rows + "</sheetData></worksheet>";
}

std::string shared(const std::string& items) {
  return R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + items + "</sst>";
}

// One sheet "S" holding `rows`, with the shared strings given.
std::string one_sheet_text(const std::string& rows, const std::string& strings = "") {
  return xlsx_metni({{"xl/workbook.xml", workbook(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
                     {"xl/_rels/workbook.xml.rels", relationships(relationship("rId1", "worksheets/sheet1.xml"))},
                     {"xl/sharedStrings.xml", shared(strings)},
                     {"xl/worksheets/sheet1.xml", sheet(rows)}});
}

TEST(Excel, ReadsTheWorkbookLibreOfficeWrote) {
  // Shared strings, a number, booleans, a formula's stored value, gaps padded to their column,
  // white space collapsed; the empty middle sheet adds no heading.
  auto text = cli::xlsx_file_text(testing::libreoffice_fixture("muvekkiller.xlsx"));
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "## Müvekkiller\n"
            "Ad | Tutar | Ödendi\n"
            "Şule Çelik | 1500.5 | DOĞRU | 3001\n"
            "Ömer Işık |  | YANLIŞ |  | İcra takibi\n"
            "\n"
            "## Notlar\n"
            "Ağır ceza |  | Ağır ceza");
}

TEST(Excel, CellValues) {
  struct cell_case {
    const char* what;
    std::string row;
    std::string expected;
  } const cases[] = {
      {"gap padded, trailing empties dropped",
       R"(<row r="5"><c r="A5" t="s"><v>0</v></c><c r="C5" t="s"><v>1</v></c><c r="D5"/><c r="E5" t="s"><v>2</v></c></row>)",
       "x |  | y"},
      {"inline string from all its runs",
       R"(<row><c r="B1" t="inlineStr"><is><r><t>Ka</t></r><r><t xml:space="preserve">rar  </t></r></is></c></row>)",
       " | Karar"},
      {"booleans", R"(<row><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c><c r="C1" t="b"/></row>)",
       "DOĞRU | YANLIŞ | YANLIŞ"},
      {"numbers and dates as stored", R"(<row><c r="A1"><v>45366</v></c><c r="B1" t="n"><v>1.50E+3</v></c></row>)",
       "45366 | 1.50E+3"},
      {"missing or odd shared index is empty",
       R"(<row><c r="A1" t="s"><v>99</v></c><c r="B1" t="s"><v>-1</v></c><c r="C1" t="s"><v>z</v></c><c r="D1" t="s"><v>3</v></c></row>)",
       " |  |  | zengin metin"},
      {"entities, character references and CDATA",
       R"(<row><c r="A1" t="inlineStr"><is><t>A &amp; B &#x15E;&#287;</t></is></c><c r="B1" t="inlineStr"><is><t><![CDATA[<x>]]></t></is></c></row>)",
       "A & B Şğ | <x>"},
      {"white space runs collapsed",
       "<row><c r=\"A1\" t=\"inlineStr\"><is><t> iki\n\tsatır\u00a0\u00a0 burada </t></is></c></row>", "iki satır burada"},
      {"cells without reference follow on", R"(<row><c><v>a</v></c><c><v>b</v></c><c r="D1"><v>d</v></c></row>)",
       "a | b |  | d"},
      {"column past XFD taken as the next cell", R"(<row><c r="A1"><v>a</v></c><c r="XFE1"><v>b</v></c></row>)",
       "a | b"},
      {"empty row gives nothing", R"(<row><c r="A1"><v> </v></c></row><row><c r="B2"><v>y</v></c></row>)", " | y"},
  };
  const std::string strings =
      R"(<si><t>x</t></si><si><t>y</t></si><si><t/></si><si><r><t>zengin</t></r><r><t xml:space="preserve"> metin</t></r><rPh><t></t></rPh></si>)";
  for (const auto& c : cases) EXPECT_EQ(one_sheet_text(c.row, strings), "## S\n" + c.expected) << c.what;
}

TEST(Excel, ColumnsAreBase26) {
  struct column_case {
    const char* reference;
    long long column;
  } const cases[] = {{"A1", 0},    {"Z9", 25},     {"AA1", 26}, {"AZ3", 51}, {"BA1", 52},  {"XFD1048576", 16383},
                     {"XFE1", -1}, {"ZZZZZZZZZZZZ1", -1}, {"a1", -1}, {"1", -1}, {"$A$1", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(xlsx_column(c.reference), c.column) << c.reference;
}

TEST(Excel, SheetsFollowTheWorkbookThroughTheirRelationships) {
  const std::string rows = R"(<row><c r="A1"><v>1</v></c></row>)";
  const std::vector<xml_part> parts = {
      {"xl/workbook.xml", workbook(R"(<sheet name="Üçüncü" r:id="r3"/><sheet name="Birinci" r:id="r1"/>)"
                                   R"(<sheet r:id="r2"/><sheet name="Kayıp" r:id="r9"/>)")},
      {"xl/_rels/workbook.xml.rels",
       relationships(relationship("r1", "/xl/worksheets/a.xml") + relationship("r2", "./worksheets/b.xml") +
                     relationship("r3", "worksheets/c.xml") + relationship("r9", "worksheets/yok.xml"))},
      {"xl/worksheets/a.xml", sheet(R"(<row><c r="A1"><v>a</v></c></row>)")},
      {"xl/worksheets/b.xml", sheet(R"(<row><c r="A1"><v>b</v></c></row>)")},
      {"xl/worksheets/c.xml", sheet(R"(<row><c r="A1"><v>c</v></c></row>)")},
  };
  EXPECT_EQ(xlsx_metni(parts), "## Üçüncü\nc\n\n## Birinci\na\n\n## Sayfa\nb");
}

TEST(Excel, WithoutUsableWorkbookEverySheetPartIsReadInPathOrder) {
  const std::vector<xml_part> sheets = {
      {"xl/worksheets/sheet2.xml", sheet(R"(<row><c r="A1"><v>iki</v></c></row>)")},
      {"xl/worksheets/sheet10.xml", sheet(R"(<row><c r="A1"><v>on</v></c></row>)")},
      {"xl/worksheets/sheet1.xml", sheet(R"(<row><c r="A1"><v>bir</v></c></row>)")},
      {"xl/worksheets/bozuk.xml", "<worksheet><sheetData><row></sheetData>"},
  };
  const std::string expected = "## sheet1\nbir\n\n## sheet10\non\n\n## sheet2\niki";
  std::vector<xml_part> no_relationships = sheets;
  no_relationships.push_back({"xl/workbook.xml", workbook(R"(<sheet name="A" r:id="rId1"/>)")});
  EXPECT_EQ(xlsx_metni(no_relationships), expected);
  std::vector<xml_part> broken_workbook = sheets;
  broken_workbook.push_back({"xl/workbook.xml", "<workbook><sheets><sheet name='A' r:id='rId1'></workbook>"});
  broken_workbook.push_back({"xl/_rels/workbook.xml.rels", relationships(relationship("rId1", "worksheets/sheet1.xml"))});
  EXPECT_EQ(xlsx_metni(broken_workbook), expected);
  EXPECT_EQ(xlsx_metni({}), "");
}

TEST(Excel, PartsThatDoNotParseCountAsMissing) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  struct part_case {
    const char* what;
    std::string strings;
    std::string sheet_xml;
    std::string expected;
  } const cases[] = {
      {"broken shared strings", "<sst><si><t>x</t></sst>", sheet(R"(<row><c t="s"><v>0</v></c><c><v>n</v></c></row>)"),
       "## S\n | n"},
      {"mismatched closing tag", shared(""), sheet(R"(<row><c><v>n</v></c></rov>)"), ""},
      {"nesting far too deep", shared(""), sheet(deep), ""},
      {"NUL byte", shared(""), sheet(std::string("<row><c><v>n\0</v></c></row>", 27)), ""},
      {"not UTF-8", shared(""), sheet("<row><c><v>\xFF\xFEn</v></c></row>"), "## S\n\xEF\xBF\xBD\xEF\xBF\xBDn"},
      {"byte-order mark", shared(""), "\xEF\xBB\xBF" + sheet("<row><c><v>n</v></c></row>"), "## S\nn"},
  };
  for (const auto& c : cases) {
    const std::vector<xml_part> parts = {
        {"xl/workbook.xml", workbook(R"(<sheet name="S" r:id="rId1"/>)")},
        {"xl/_rels/workbook.xml.rels", relationships(relationship("rId1", "worksheets/sheet1.xml"))},
        {"xl/sharedStrings.xml", c.strings},
        {"xl/worksheets/sheet1.xml", c.sheet_xml}};
    EXPECT_EQ(xlsx_metni(parts), c.expected) << c.what;
  }
}

TEST(Excel, CellLimitEndsTheWorkbookAfterTheSheetItIsPassedIn) {
  std::string big;
  for (std::size_t i = 1; i < xlsx_cell_limit; ++i) big += "<row><c><v>1</v></c></row>";
  const std::vector<xml_part> parts = {
      {"xl/workbook.xml", workbook(R"(<sheet name="A" r:id="a"/><sheet name="B" r:id="b"/><sheet name="C" r:id="c"/>)")},
      {"xl/_rels/workbook.xml.rels", relationships(relationship("a", "worksheets/a.xml") + relationship("b", "worksheets/b.xml") +
                                                   relationship("c", "worksheets/c.xml"))},
      {"xl/worksheets/a.xml", sheet(big)},
      {"xl/worksheets/b.xml", sheet(R"(<row><c><v>son</v></c><c><v>fazla</v></c></row><row><c><v>yok</v></c></row>)")},
      {"xl/worksheets/c.xml", sheet(R"(<row><c><v>okunmaz</v></c></row>)")},
  };
  const std::string text = xlsx_metni(parts);
  const std::size_t b = text.find("## B\n");
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(text.substr(b), "## B\nson");  // cell 200,000 is read, 200,001 and everything after is not
}

TEST(Excel, FarRightReferencesCannotBlowUpTheText) {
  std::string rows;
  for (int i = 1; i <= 1000; ++i) rows += "<row><c r=\"XFD" + std::to_string(i) + "\"><v>v</v></c></row>";
  const std::vector<xml_part> parts = {
      {"xl/worksheets/a.xml", sheet(rows)},
      {"xl/worksheets/b.xml", sheet(R"(<row><c><v>okunmaz</v></c></row>)")},
  };
  const std::string text = xlsx_metni(parts);
  EXPECT_LT(text.size(), (xlsx_padding_limit + 2 * 16384) * 3);
  EXPECT_EQ(text.find("okunmaz"), std::string::npos);
}

TEST(Excel, EntriesAreChosenAndTheirDeclaredSizesCheckedBeforeInflating) {
  const std::vector<zip_entry> entries = {
      {"[Content_Types].xml", 1u << 30},  // not read, so not counted
      {"xl/workbook.xml", 100},
      {"xl/_rels/workbook.xml.rels", 100},
      {"xl/sharedStrings.xml", 100},
      {"xl/styles.xml", 1u << 30},
      {"xl/worksheets/sheet1.xml", 100},
      {"xl/worksheets/_rels/sheet1.xml.rels", 1u << 30},
      {"xl/worksheets/alt/sheet9.xml", 1u << 30},
      {"xl/worksheets/Sheet2.XML", 1u << 30},
      {"xl/worksheets/sheet2.xml", xlsx_xml_limit - 400},
  };
  auto chosen = xlsx_parts_to_read(entries);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (std::vector<std::string>{"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                               "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));

  const std::uint64_t over_by_one = xlsx_xml_limit - 400 + 1;
  for (const std::uint64_t second : {over_by_one, std::uint64_t{1} << 40, ~std::uint64_t{0}}) {
    auto too_large = xlsx_parts_to_read({{"xl/workbook.xml", 400}, {"xl/worksheets/sheet1.xml", second}});
    ASSERT_FALSE(too_large) << second;
    EXPECT_EQ(too_large.error().message, "Excel dosyası çok büyük.");
  }
  EXPECT_TRUE(xlsx_parts_to_read({{"xl/workbook.xml", 400}, {"xl/worksheets/sheet1.xml", over_by_one - 1}}));
}

}  // namespace
}  // namespace doravek::office
