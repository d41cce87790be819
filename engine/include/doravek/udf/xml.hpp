#pragma once
// The tolerant XML reader behind both UDF readers. UYAP's editor and the tools around it write XML
// that is not always well formed (unescaped ampersands, unterminated sections, stray closing tags),
// and a lawyer's document must still be read, so this is a forward scan that never fails: it keeps
// whatever structure it can recognise. Input is hostile: nesting and size are bounded.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doravek::udf {

struct xml_node {
  std::string tag;  // empty for the document node that holds the top-level elements
  std::vector<std::pair<std::string, std::string>> attrs;  // in document order, values decoded
  std::vector<xml_node> children;
  std::string text;  // character data of this element, entities decoded, CDATA as written

  // The first attribute of that name, or nullptr.
  const std::string* attr(std::string_view name) const;
  bool has_attr(std::string_view name) const { return attr(name) != nullptr; }
};

// Elements nested deeper than this are read as if their tags were absent (their text goes to the
// deepest kept element). Real UDF documents stay far below it; the bound keeps every recursive walk
// over the tree, and the tree's own destruction, within a small stack (WebAssembly's is 64 KiB).
inline constexpr std::size_t max_xml_depth = 48;
// A node costs about thirty times the bytes of its shortest spelling ("<a/>"), so element and
// attribute counts are bounded too; past them tags are skipped and their text kept.
inline constexpr std::size_t max_xml_elements = 500'000;
inline constexpr std::size_t max_xml_attributes = 1'000'000;

// Never fails. Returns the document node; its children are the top-level elements.
xml_node parse_xml(std::string_view xml);

// First child element with that tag, or nullptr.
const xml_node* child(const xml_node& node, std::string_view tag);

// A numeric attribute: absent, empty or not a finite number gives `fallback`. Leading and trailing
// white space is allowed; trailing garbage is not ("12pt" is not a number).
double num(const xml_node& node, std::string_view name, double fallback);

// Decodes &amp; &lt; &gt; &quot; &apos; and numeric character references; anything else stays as
// written.
std::string decode_entities(std::string_view raw);

}  // namespace doravek::udf
