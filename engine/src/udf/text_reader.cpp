/*
 * Turns the XML of a UDF document into plain text, and falls back to the document's raw text
 * whenever the structured walk cannot be relied on. udf_xml_to_text loads the document and sorts
 * the top-level elements into header, body and footer. It hands each group to text_walker, which
 * emits one line per paragraph or table row, with blank lines between groups and around tables.
 * The raw text is returned instead when the walk throws, outgrows its budget, covers less than
 * nine tenths of the raw text's non-space characters, or yields only blank text. udf_text tries
 * that result first, then the CDATA of a content element read straight from the XML, and otherwise
 * reports failure.
 */
#include <exception>

#include "doravek/text/utf.hpp"
#include "doravek/udf/reader.hpp"
#include "document.hpp"

namespace doravek::udf {
namespace {

using detail::document;
using detail::run_piece;

// Thrown when the walk outgrows its budget: a hostile file can point thousands of runs at the
// whole text, and the walk must stay proportional to its input.
struct over_budget {};

// Lines, list counters and the coverage count carry over from one call to section to the next, so
// header, body and footer must go through the same walker in reading order.
class text_walker {
 public:
  // A sound document's text is about as long as its content, plus list markers and separators
  // bounded by the size of its XML.
  text_walker(const document& doc, std::size_t xml_size)
      : m_doc(doc), m_budget(2 * doc.text.size() + 16 * xml_size + 64 * 1024) {}

  // An empty group adds nothing, not even a separator. Otherwise a blank line separates it from
  // earlier output, though ensure_blank adds none before the very first line.
  void section(const std::vector<const xml_node*>& blocks) {
    if (blocks.empty()) return;
    ensure_blank();
    m_after_table = false;
    for (const xml_node* block : blocks) this->block(*block);
  }

  std::size_t covered() const { return m_covered; }
  const std::vector<std::u16string>& lines() const { return m_lines; }

 private:
  // Only paragraph and table elements produce output; any other tag is skipped without touching
  // the after-table flag.
  void block(const xml_node& node) {
    if (node.tag == "paragraph") {
      // A paragraph right after a table gets a blank line first; consecutive paragraphs stay on
      // adjacent lines.
      if (m_after_table) ensure_blank();
      m_after_table = false;
      push(paragraph_text(node));
    } else if (node.tag == "table") {
      ensure_blank();
      table(node, 0);
      m_after_table = true;
    }
  }

  // The line is the list marker the counters give, if any, followed by a space, then the text of
  // every run piece in order. read_runs receives the walker's coverage count on each call, and
  // covered() later hands that count to the coverage check.
  std::u16string paragraph_text(const xml_node& paragraph) {
    const auto runs = detail::read_runs(paragraph, m_doc.text, m_covered);
    std::u16string line;
    if (const auto marker = m_counters.marker_for(paragraph)) line = text::utf8_to_utf16(*marker) + u" ";
    // An empty line keeps just the marker, or nothing when there is none.
    if (runs.empty_line) return line;
    for (const run_piece& piece : runs.pieces) line += piece.value;
    return line;
  }

  // Each row with at least one non-empty cell becomes one line, indented two spaces per nesting
  // level, with cells joined by " | ". Tables nested in a row's cells are written after that row's
  // line, one level deeper, in cell order.
  void table(const xml_node& table, std::size_t depth) {
    for (const xml_node& row : table.children) {
      if (row.tag != "row") continue;
      std::vector<std::u16string> cells;
      bool any = false;
      for (const xml_node& cell : row.children) {
        if (cell.tag != "cell") continue;
        // A cell's paragraphs are joined with spaces and then collapsed, so paragraphs "a" and "b"
        // read "a b". They are read even when the row ends up empty, so they still advance the
        // counters and coverage.
        std::u16string joined;
        for (const xml_node& p : cell.children)
          if (p.tag == "paragraph") joined += paragraph_text(p) + u" ";
        cells.push_back(collapse(joined));
        any = any || !cells.back().empty();
      }
      // A row whose cells are all empty writes no line, yet its nested tables are still visited
      // below.
      if (any) {
        std::u16string line(2 * depth, u' ');
        // Trailing space units are trimmed after joining: cells "a" and "" give "a | ", which
        // becomes "a |".
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? u" | " : u"") + cells[i];
        while (!line.empty() && detail::is_space_unit(line.back())) line.pop_back();
        push(std::move(line));
      }
      for (const xml_node& cell : row.children) {
        if (cell.tag != "cell") continue;
        for (const xml_node& nested : cell.children)
          if (nested.tag == "table") this->table(nested, depth + 1);
      }
    }
  }

  // Each run of space units becomes one space, and leading and trailing ones are dropped: "  a   b
  // " becomes "a b". A pending space is written only when a non-space unit follows it.
  static std::u16string collapse(std::u16string_view s) {
    std::u16string out;
    bool pending_space = false;
    for (char16_t u : s) {
      if (detail::is_space_unit(u)) {
        pending_space = !out.empty();
      } else {
        if (pending_space) out += u' ';
        pending_space = false;
        out += u;
      }
    }
    return out;
  }

  // Skipped when the output is empty or already ends in a blank line, so separators never double
  // up.
  void ensure_blank() {
    if (!m_lines.empty() && !detail::is_blank(m_lines.back())) push(u"");
  }

  // Every line, blank ones included, counts as its length plus one for the newline that will join
  // it. The throw unwinds out of the whole walk, and udf_xml_to_text turns it into the raw
  // fallback.
  void push(std::u16string line) {
    m_size += line.size() + 1;
    if (m_size > m_budget) throw over_budget{};
    m_lines.push_back(std::move(line));
  }

  const document& m_doc;
  detail::list_counters m_counters;
  std::vector<std::u16string> m_lines;
  std::size_t m_covered = 0;
  std::size_t m_size = 0;
  // Example: 1 000 units of text and 5 000 bytes of XML allow 2 000 + 80 000 + 65 536 = 147 536
  // units of output.
  const std::size_t m_budget;
  bool m_after_table = false;
};

// Shared by the fallback and the CDATA path.
std::string raw_text(std::u16string text) {
  detail::drop_zero_width_spaces(text);
  return text::utf16_to_utf8(text);
}

}  // namespace

// Returns an empty string only when loading fails or the raw text converts to nothing.
std::string udf_xml_to_text(std::string_view xml) {
  std::string fallback;
  try {
    const document doc = detail::load(xml);
    // The fallback is computed before the walk starts, so every later exit returns at least the
    // raw text.
    fallback = raw_text(doc.text);
    if (!doc.elements) return fallback;

    std::vector<const xml_node*> header, body, footer;
    // Header and footer children go into their own groups; every other top-level child, whatever
    // its tag, goes to the body, where block skips tags other than paragraph and table.
    for (const xml_node& node : doc.elements->children) {
      if (node.tag == "header" || node.tag == "footer") {
        auto& section = node.tag == "header" ? header : footer;
        for (const xml_node& block : node.children) section.push_back(&block);
      } else {
        body.push_back(&node);
      }
    }
    text_walker walker(doc, xml.size());
    walker.section(header);
    walker.section(body);
    walker.section(footer);

    std::u16string raw = doc.text;
    detail::drop_zero_width_spaces(raw);
    const std::size_t total = detail::count_non_space(raw);
    // With 200 non-space characters, 179 covered gives 1 790 < 1 800 and falls back, while 180
    // passes. Raw text with no non-space characters skips the check.
    if (total > 0 && walker.covered() * 10 < total * 9) return fallback;

    std::u16string joined;
    for (std::size_t i = 0; i < walker.lines().size(); ++i) {
      if (i) joined += u'\n';
      joined += walker.lines()[i];
    }
    if (detail::is_blank(joined)) return fallback;
    return text::utf16_to_utf8(joined);
  } catch (const over_budget&) {
    return fallback;
  } catch (const std::exception&) {
    // A standard exception from loading returns the fallback while it is still empty.
    return fallback;
  }
}

// Reads text without parsing: the first content element whose body opens with CDATA, taken up to
// the last "]]></content>" in the input, with every "]]><![CDATA[" seam removed. Removing seams
// undoes the splitting done by the writer's cdata, so "a]]]]><![CDATA[>b" comes back as "a]]>b".
std::string udf_cdata_text(std::string_view xml) {
  static constexpr std::string_view open_cdata = "<![CDATA[";
  static constexpr std::string_view seam = "]]><![CDATA[";
  static constexpr std::string_view end_marker = "]]></content>";
  for (std::size_t at = xml.find("<content"); at != std::string_view::npos; at = xml.find("<content", at + 1)) {
    // 8 is the length of "<content"; the next character must end the tag name, so a longer name
    // such as "<contents" is skipped.
    const std::size_t after_name = at + 8;
    if (after_name >= xml.size()) break;
    const char next = xml[after_name];
    if (next != '>' && next != ' ' && next != '\t' && next != '\n' && next != '\r') continue;
    const std::size_t close = xml.find('>', after_name);
    if (close == std::string_view::npos) break;
    // A content element that does not open straight into CDATA is passed over, and the search
    // resumes just after this "<content".
    if (xml.compare(close + 1, open_cdata.size(), open_cdata) != 0) continue;
    const std::size_t begin = close + 1 + open_cdata.size();
    const std::size_t end = xml.rfind(end_marker);
    if (end == std::string_view::npos || end < begin) continue;
    std::string joined;
    std::string_view rest = xml.substr(begin, end - begin);
    for (std::size_t cut; (cut = rest.find(seam)) != std::string_view::npos; rest.remove_prefix(cut + seam.size()))
      joined += rest.substr(0, cut);
    joined += rest;
    return raw_text(text::utf8_to_utf16(joined));
  }
  return {};
}

result<std::string> udf_text(std::string_view xml) {
  std::string structured = udf_xml_to_text(xml);
  if (!structured.empty()) return structured;
  std::string raw = udf_cdata_text(xml);
  if (!raw.empty()) return raw;
  return fail("udf.no_text", "udf", "UDF içeriği okunamadı.");
}

}  // namespace doravek::udf
