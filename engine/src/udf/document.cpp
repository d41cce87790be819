/*
 * Loads a document's XML, reads its paragraphs into runs of text, tabs, spaces and images, and
 * numbers list paragraphs. load finds the template root, keeps the document text as UTF-16 and
 * points at the elements node. read_runs then slices that text using each content child's
 * startOffset and length. list_counters keeps one running count per list across calls to
 * marker_for, so paragraphs must be passed in document order.
 */
#include "document.hpp"

#include <algorithm>
#include <cmath>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "doravek/udf/lists.hpp"

namespace doravek::udf::detail {

// Zero-width spaces are removed before the emptiness check, so a slice holding only them counts as
// empty.
void drop_zero_width_spaces(std::u16string& units) { std::erase(units, u'\u200B'); }

// Each UTF-16 unit is judged on its own.
bool is_space_unit(char16_t unit) { return text::is_space(unit); }

std::size_t count_non_space(std::u16string_view units) {
  return static_cast<std::size_t>(std::count_if(units.begin(), units.end(), [](char16_t u) { return !is_space_unit(u); }));
}

bool is_blank(std::u16string_view units) { return count_non_space(units) == 0; }

document load(std::string_view xml) {
  document doc;
  doc.tree = parse_xml(xml);
  const xml_node* root = child(doc.tree, "template");
  // Without a template element, the whole parsed tree serves as the root.
  doc.root = root ? root : &doc.tree;
  if (const xml_node* content = child(*doc.root, "content")) doc.text = text::utf8_to_utf16(content->text);
  doc.elements = child(*doc.root, "elements");
  return doc;
}

namespace {

// Offsets and lengths are read as JavaScript's slice would take them: truncated, negatives as 0.
std::size_t clipped_count(const xml_node& node, std::string_view name) {
  const double value = num(node, name, 0);
  // !(value > 0) also catches NaN. For example, 3.9 gives 3 and -2 gives 0.
  if (!(value > 0)) return 0;
  if (value >= 1e15) return static_cast<std::size_t>(1e15);
  return static_cast<std::size_t>(std::trunc(value));
}

}  // namespace

paragraph_runs read_runs(const xml_node& paragraph, const std::u16string& text, std::size_t& covered) {
  paragraph_runs runs;
  const auto& kids = paragraph.children;
  // A lone content child of length one at offset 0 marks an empty line, unless the paragraph is a
  // list item, which keeps its runs so it can still get a marker.
  if (kids.size() == 1 && kids[0].tag == "content" && num(kids[0], "startOffset", 0) == 0 &&
      num(kids[0], "length", 0) == 1 && !is_list_like(paragraph)) {
    runs.empty_line = true;
    return runs;
  }
  for (const auto& piece : kids) {
    if (piece.tag == "content") {
      // Both bounds are clamped to the text, so an offset past its end gives an empty slice.
      const std::size_t start = std::min(clipped_count(piece, "startOffset"), text.size());
      const std::size_t length = std::min(clipped_count(piece, "length"), text.size() - start);
      std::u16string slice = text.substr(start, length);
      drop_zero_width_spaces(slice);
      // An empty slice ends the reading, so any later tabs, spaces and images of the paragraph are
      // skipped.
      if (slice.empty()) break;
      // covered is the caller's running total and is not reset here; it gains the non-space units
      // of each slice.
      covered += count_non_space(slice);
      // Each piece keeps a pointer to its XML node, which stays valid only as long as that node
      // lives.
      runs.pieces.push_back({run_piece::text, std::move(slice), &piece});
    } else if (piece.tag == "tab") {
      runs.pieces.push_back({run_piece::tab, u"\t", &piece});
    } else if (piece.tag == "space") {
      runs.pieces.push_back({run_piece::space, u" ", &piece});
    } else if (piece.tag == "image") {
      runs.pieces.push_back({run_piece::image, {}, &piece});
    }
  }
  // The last text piece's line break is the paragraph's own end, not part of its text. Images give
  // no text, so they do not count as the last piece.
  for (auto it = runs.pieces.rbegin(); it != runs.pieces.rend(); ++it) {
    if (it->kind == run_piece::image) continue;
    if (it->kind == run_piece::text && !it->value.empty() && it->value.back() == u'\n') it->value.pop_back();
    break;
  }
  return runs;
}

bool is_list_like(const xml_node& paragraph) {
  return paragraph.has_attr("Bulleted") || paragraph.has_attr("Numbered");
}

std::optional<std::string> list_counters::marker_for(const xml_node& paragraph) {
  const std::string* numbered = paragraph.attr("Numbered");
  // Only the value "true" counts; a Numbered attribute with any other value falls through to the
  // bullet check.
  if (numbered && *numbered == "true") {
    const std::string* id = paragraph.attr("ListId");
    // Counters are keyed by "#" plus the ListId, or by the empty string when there is none, so an
    // empty ListId and a missing one count separately. The first paragraph of a list gets 1.
    const long long n = ++m_next[id ? "#" + *id : std::string()];
    const std::string* type = paragraph.attr("NumberType");
    return number_marker(type ? std::string_view(*type) : std::string_view(), n);
  }
  const std::string* bulleted = paragraph.attr("Bulleted");
  if (bulleted && *bulleted == "true") {
    const std::string* type = paragraph.attr("BulletType");
    return std::string(bullet_marker(type ? std::string_view(*type) : std::string_view()));
  }
  return std::nullopt;
}

}  // namespace doravek::udf::detail
