#include "doravek/office/docx_package.hpp"

#include <gtest/gtest.h>

namespace doravek::office {
namespace {

TEST(DocxPackage, InflatesOnlyTheXmlPartsAndChecksTheirDeclaredSizes) {
  const std::vector<zip_entry> ordinary = {{"[Content_Types].xml", 1'000},
                                           {"_rels/.rels", 500},
                                           {"word/document.xml", 40'000},
                                           {"word/_rels/document.xml.rels", 900},
                                           {"word/media/image1.png", 900'000'000},  // left packed
                                           {"word/fonts/font1.odttf", 50'000'000},
                                           {"customXml/ITEM1.XML", 300}};
  const auto chosen = docx_parts_to_read(ordinary);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                               "word/_rels/document.xml.rels", "customXml/ITEM1.XML"}));

  struct limit_case {
    std::vector<zip_entry> entries;
    bool refused;
  } const cases[] = {
      {{{"word/document.xml", docx_xml_limit}}, false},
      {{{"word/document.xml", docx_xml_limit + 1}}, true},
      {{{"word/document.xml", docx_xml_limit / 2}, {"word/styles.xml", docx_xml_limit / 2 + 1}}, true},
      {{{"word/document.xml", UINT64_MAX}, {"word/styles.xml", UINT64_MAX}}, true},  // no overflow past the cap
  };
  for (const auto& c : cases) {
    const auto r = docx_parts_to_read(c.entries);
    EXPECT_EQ(!r, c.refused);
    if (!r) EXPECT_EQ(r.error().message, docx_too_large);
  }
}

}  // namespace
}  // namespace doravek::office
