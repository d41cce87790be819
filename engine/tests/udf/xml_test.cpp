/*
 * Tests the XML reader and its number helper by parsing text with parse_xml and inspecting the
 * node tree it returns, whose root stands for the document and holds top-level elements as
 * children. One well-formed sample checks tags, attribute forms, entity and character-reference
 * decoding, and how text is gathered. A table of malformed inputs checks that parsing recovers and
 * still yields a first element. Long generated inputs check the depth and element caps, and the
 * last test checks which attribute values num accepts as finite numbers.
 */
#include "doravek/udf/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace doravek::udf {
namespace {

TEST(ParseXml, ReadsElementsAttributesAndText) {
  // The declaration and comment add no node, so the root has one child. Text on either side of
  // child elements joins into the parent's text: "t&uçğ" before <b/> and "tail" after </c> give
  // "t&uçğtail", while "in" stays in <c>.
  const xml_node doc = parse_xml(
      "<?xml version=\"1.0\"?><!-- note --><a x=\"1\" y='&lt;2&gt;' z=bare flag>"
      "t&amp;u&#231;&#x11F;<b/><c>in</c>tail</a>");
  ASSERT_EQ(doc.children.size(), 1u);
  const xml_node& a = doc.children[0];
  EXPECT_EQ(a.tag, "a");
  // Four attributes: the valueless "flag" is kept with an empty value.
  ASSERT_EQ(a.attrs.size(), 4u);
  EXPECT_EQ(*a.attr("x"), "1");
  EXPECT_EQ(*a.attr("y"), "<2>");
  EXPECT_EQ(*a.attr("z"), "bare");
  EXPECT_EQ(*a.attr("flag"), "");
  EXPECT_EQ(a.text, "t&uçğtail");
  ASSERT_EQ(a.children.size(), 2u);
  EXPECT_EQ(a.children[0].tag, "b");
  EXPECT_EQ(child(a, "c")->text, "in");
  // child gives nullptr when no child has the tag.
  EXPECT_EQ(child(a, "d"), nullptr);
}

TEST(ParseXml, ToleratesMalformedInput) {
  // Each row's name is streamed into its failure messages so a failing row can be told apart.
  struct tolerant_case {
    const char* name;
    std::string xml;
    std::string a_text;         // text of the first <a>
    std::size_t a_children;     // its child elements
  } const cases[] = {
      {"unknown and bare entities stay as written", "<a>&nbsp; & &#xZZ; &#0; &#xD800;</a>", "&nbsp; & &#xZZ; &#0; &#xD800;", 0},
      {"CDATA is kept undecoded", "<a><![CDATA[x &amp; <y>]]></a>", "x &amp; <y>", 0},
      {"unterminated CDATA runs to the end", "<a><![CDATA[abc", "abc", 0},
      {"stray closing tag is ignored", "<a>x</b>y</a>", "xy", 0},
      {"closing an outer tag closes the inner ones", "<a><b><c>x</a>z", "", 1},
      {"unterminated tag runs to the end", "<a><b x=\"1", "", 1},
      {"unterminated comment hides the rest", "<a>x<!-- y</a>", "x", 0},
      {"a lone < is text", "<a>1 < 2</a>", "1 < 2", 0},
      {"declarations are skipped", "<a><!DOCTYPE x><?pi x?>t</a>", "t", 0},
  };
  for (const auto& c : cases) {
    const xml_node doc = parse_xml(c.xml);
    // ASSERT ends the test on a case with no element, since children[0] would otherwise be read
    // out of range.
    ASSERT_FALSE(doc.children.empty()) << c.name;
    EXPECT_EQ(doc.children[0].text, c.a_text) << c.name;
    EXPECT_EQ(doc.children[0].children.size(), c.a_children) << c.name;
  }
  // After </a> closed <b> and <c>, "z" belongs to the document again.
  EXPECT_EQ(parse_xml("<a><b><c>x</a>z").text, "z");
}

// 10000 unclosed <d> tags exceed max_xml_depth; the walk below counts levels under the root and
// must stop exactly at the cap, with "bottom" still kept as text of the deepest element that was
// kept.
TEST(ParseXml, BoundsDepthAndElementCount) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<d>";
  deep += "bottom";
  const xml_node doc = parse_xml(deep);
  std::size_t depth = 0;
  const xml_node* node = &doc;
  while (!node->children.empty()) node = &node->children[0], ++depth;
  EXPECT_EQ(depth, max_xml_depth);
  EXPECT_EQ(node->text, "bottom");

  std::string wide;
  // Ten more empty elements than the cap; only max_xml_elements of them are kept.
  for (std::size_t i = 0; i < max_xml_elements + 10; ++i) wide += "<e/>";
  EXPECT_EQ(parse_xml(wide).children.size(), max_xml_elements);
}

// Only a and b read as numbers, b showing that surrounding spaces are allowed. Empty text, a
// trailing unit, inf, nan, hex and 1e400 (which overflows) all give the fallback 7, as does a
// missing attribute.
TEST(Num, ReadsFiniteDecimalsOnly) {
  const xml_node n = parse_xml("<n a=\"12.5\" b=\" -3 \" c=\"\" d=\"12pt\" e=\"inf\" f=\"nan\" g=\"0x10\" h=\"1e400\"/>").children[0];
  EXPECT_EQ(num(n, "a", 7), 12.5);
  EXPECT_EQ(num(n, "b", 7), -3);
  for (const char* fallback_name : {"c", "d", "e", "f", "g", "h", "missing"})
    EXPECT_EQ(num(n, fallback_name, 7), 7) << fallback_name;
}

}  // namespace
}  // namespace doravek::udf
