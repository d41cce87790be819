#include "doravek/office/excel.hpp"

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

// rapidxml reports malformed input by throwing, and the WebAssembly build cannot catch. Its
// exception-free variant calls a handler that must not return; this copy lives in a namespace of
// its own so that its handler and templates never meet another file's rapidxml.
namespace doravek::office::xml_detail {
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>
}  // namespace doravek::office::xml_detail

namespace doravek::office {
namespace {

namespace rx = xml_detail::rapidxml;
using node = rx::xml_node<char>;

thread_local std::jmp_buf* parse_recovery = nullptr;

// rapidxml recurses once per open element; the scan below keeps hostile nesting off the stack.
constexpr std::size_t nesting_limit = 256;

bool nesting_within_limit(std::string_view xml) {
  std::size_t depth = 0;
  std::size_t i = 0;
  const auto skip_past = [&](std::string_view closing) {
    const std::size_t end = xml.find(closing, i);
    i = end == std::string_view::npos ? xml.size() : end + closing.size();
  };
  while ((i = xml.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<!--")) {
      skip_past("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skip_past("]]>");
    } else if (rest.starts_with("<?")) {
      skip_past("?>");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      skip_past(">");
    } else if (rest.starts_with("<!")) {
      skip_past(">");
    } else {
      char quote = 0;
      std::size_t j = i + 1;
      for (; j < xml.size(); ++j) {
        if (quote) {
          if (xml[j] == quote) quote = 0;
        } else if (xml[j] == '"' || xml[j] == '\'') {
          quote = xml[j];
        } else if (xml[j] == '>') {
          break;
        }
      }
      if (j >= xml.size()) break;
      if (xml[j - 1] != '/' && ++depth > nesting_limit) return false;
      i = j + 1;
    }
  }
  return true;
}

// One parsed part. The document points into `text`, which rapidxml edits in place.
struct parsed_xml {
  std::vector<char> text;
  rx::xml_document<char> document;
};

bool parse_into(parsed_xml& part) {
  std::jmp_buf recovery;
  parse_recovery = &recovery;
  if (setjmp(recovery)) {
    parse_recovery = nullptr;
    return false;
  }
  part.document.parse<rx::parse_validate_closing_tags>(part.text.data());
  parse_recovery = nullptr;
  return true;
}

// Decoded as UTF-8 (a byte-order mark dropped, bad sequences replaced); none when it is not XML.
std::unique_ptr<parsed_xml> parse_part(const std::string* bytes) {
  if (!bytes || bytes->find('\0') != std::string::npos) return nullptr;
  std::string_view raw = *bytes;
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  const std::string utf8 = text::sanitize_utf8(raw);
  if (!nesting_within_limit(utf8)) return nullptr;
  auto part = std::make_unique<parsed_xml>();
  part->text.assign(utf8.begin(), utf8.end());
  part->text.push_back('\0');
  if (!parse_into(*part) || !part->document.first_node()) return nullptr;
  return part;
}

std::string_view local_name(std::string_view qualified) {
  const std::size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::string_view name_of(const node* n) { return {n->name(), n->name_size()}; }

// Elements with this local name below `root`, in document order.
std::vector<const node*> elements(const node* root, std::string_view name) {
  std::vector<const node*> found;
  std::vector<const node*> pending;
  for (const node* child = root->last_node(); child; child = child->previous_sibling()) pending.push_back(child);
  while (!pending.empty()) {
    const node* n = pending.back();
    pending.pop_back();
    if (n->type() != rx::node_element) continue;
    if (local_name(name_of(n)) == name) found.push_back(n);
    for (const node* child = n->last_node(); child; child = child->previous_sibling()) pending.push_back(child);
  }
  return found;
}

std::vector<const node*> elements(const parsed_xml& part, std::string_view name) {
  return elements(&part.document, name);
}

const node* first_child(const node* parent, std::string_view name) {
  for (const node* child = parent->first_node(); child; child = child->next_sibling())
    if (child->type() == rx::node_element && local_name(name_of(child)) == name) return child;
  return nullptr;
}

std::string_view attribute(const node* n, std::string_view name) {
  for (const auto* a = n->first_attribute(); a; a = a->next_attribute())
    if (local_name({a->name(), a->name_size()}) == name) return {a->value(), a->value_size()};
  return {};
}

// All character data below the node, as the DOM's textContent.
std::string text_content(const node* root) {
  std::string out;
  std::vector<const node*> pending{root};
  while (!pending.empty()) {
    const node* n = pending.back();
    pending.pop_back();
    if (n->type() == rx::node_data || n->type() == rx::node_cdata) {
      out.append(n->value(), n->value_size());
      continue;
    }
    if (n->type() != rx::node_element && n->type() != rx::node_document) continue;
    for (const node* child = n->last_node(); child; child = child->previous_sibling()) pending.push_back(child);
  }
  return out;
}

std::string concatenated_texts(const node* root) {
  std::string out;
  for (const node* t : elements(root, "t")) out += text_content(t);
  return out;
}

// Runs of white space become one blank; the ends are trimmed.
std::string collapse_spaces(std::string_view value) {
  std::string out;
  bool pending_space = false;
  for (std::size_t pos = 0; pos < value.size();) {
    const char32_t c = text::next_code_point(value, pos);
    if (text::is_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    text::append_utf8(out, c);
  }
  return out;
}

std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

bool is_sheet_entry(std::string_view name) {
  constexpr std::string_view folder = "xl/worksheets/";
  if (!name.starts_with(folder) || !name.ends_with(".xml")) return false;
  return name.substr(folder.size()).find('/') == std::string_view::npos;
}

std::string resolve_target(std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  if (target.starts_with("./")) target.remove_prefix(2);
  return "xl/" + std::string(target);
}

struct sheet_ref {
  std::string title;
  std::string path;
};

class workbook_reader {
 public:
  explicit workbook_reader(const std::vector<xml_part>& parts) {
    for (const auto& part : parts) m_parts.emplace(part.name, &part.bytes);
  }

  std::string read() {
    read_shared_strings();
    std::string out;
    for (const auto& sheet : sheets()) {
      const std::string block = read_sheet(sheet);
      if (!block.empty()) {
        if (!out.empty()) out += "\n\n";
        out += block;
      }
      if (m_limit_passed) break;
    }
    return out;
  }

 private:
  const std::string* part(const std::string& name) const {
    const auto found = m_parts.find(name);
    return found == m_parts.end() ? nullptr : found->second;
  }

  void read_shared_strings() {
    const auto strings = parse_part(part("xl/sharedStrings.xml"));
    if (!strings) return;
    for (const node* item : elements(*strings, "si")) m_shared.push_back(concatenated_texts(item));
  }

  std::vector<sheet_ref> sheets() const {
    std::vector<sheet_ref> found;
    std::map<std::string, std::string, std::less<>> targets;
    if (const auto rels = parse_part(part("xl/_rels/workbook.xml.rels")))
      for (const node* r : elements(*rels, "Relationship"))
        targets.emplace(std::string(attribute(r, "Id")), std::string(attribute(r, "Target")));
    if (const auto workbook = parse_part(part("xl/workbook.xml"))) {
      for (const node* sheet : elements(*workbook, "sheet")) {
        const auto target = targets.find(attribute(sheet, "id"));
        if (target == targets.end() || target->second.empty()) continue;
        const std::string_view name = attribute(sheet, "name");
        found.push_back({name.empty() ? "Sayfa" : std::string(name), resolve_target(target->second)});
      }
    }
    if (!found.empty()) return found;
    // No usable workbook: every sheet part, in path order, named after its file.
    for (const auto& [name, bytes] : m_parts)
      if (is_sheet_entry(name))
        found.push_back({name.substr(14, name.size() - 14 - 4), name});
    return found;
  }

  std::string cell_value(const node* cell) const {
    const std::string_view type = attribute(cell, "t");
    const node* v = first_child(cell, "v");
    const std::string stored = v ? text_content(v) : std::string();
    if (type == "s") {
      const std::string index = trimmed(stored);
      if (index.empty() || index.size() > 9 || !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
      const std::size_t i = std::stoul(index);
      return i < m_shared.size() ? m_shared[i] : std::string();
    }
    if (type == "inlineStr") return concatenated_texts(cell);
    if (type == "b") return trimmed(stored) == "1" ? "DOĞRU" : "YANLIŞ";
    return stored;
  }

  std::string read_sheet(const sheet_ref& sheet) {
    const auto xml = parse_part(part(sheet.path));
    if (!xml) return {};
    std::string rows;
    for (const node* row : elements(*xml, "row")) {
      std::vector<std::string> cells;
      for (const node* cell = row->first_node(); cell; cell = cell->next_sibling()) {
        if (cell->type() != rx::node_element || local_name(name_of(cell)) != "c") continue;
        if (++m_cells > xlsx_cell_limit) {
          m_limit_passed = true;
          break;
        }
        const long long column = xlsx_column(attribute(cell, "r"));
        if (column > static_cast<long long>(cells.size())) {
          const std::size_t padding = static_cast<std::size_t>(column) - cells.size();
          if ((m_padding += padding) > xlsx_padding_limit) {
            m_limit_passed = true;
            break;
          }
          cells.resize(static_cast<std::size_t>(column));
        }
        cells.push_back(collapse_spaces(cell_value(cell)));
      }
      while (!cells.empty() && cells.back().empty()) cells.pop_back();
      if (!cells.empty()) {
        rows += '\n';
        for (std::size_t i = 0; i < cells.size(); ++i) {
          if (i) rows += " | ";
          rows += cells[i];
        }
      }
      if (m_limit_passed) break;
    }
    return rows.empty() ? std::string() : "## " + sheet.title + rows;
  }

  std::map<std::string, const std::string*> m_parts;  // ordered: the fallback reads in path order
  std::vector<std::string> m_shared;
  std::size_t m_cells = 0;
  std::size_t m_padding = 0;
  bool m_limit_passed = false;
};

}  // namespace

namespace xml_detail::rapidxml {
void parse_error_handler(const char*, void*) { std::longjmp(*parse_recovery, 1); }
}  // namespace xml_detail::rapidxml

bool xlsx_part_wanted(std::string_view name) {
  return name == "xl/workbook.xml" || name == "xl/_rels/workbook.xml.rels" || name == "xl/sharedStrings.xml" ||
         is_sheet_entry(name);
}

result<std::vector<std::string>> xlsx_parts_to_read(const std::vector<zip_entry>& entries) {
  std::vector<std::string> names;
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    if (!xlsx_part_wanted(entry.name)) continue;
    total += std::min(entry.size, xlsx_xml_limit + 1);
    if (total > xlsx_xml_limit) return fail("office.xlsx_too_large", "office", std::string(xlsx_too_large));
    names.push_back(entry.name);
  }
  return names;
}

long long xlsx_column(std::string_view reference) {
  long long column = 0;
  std::size_t letters = 0;
  for (const char c : reference) {
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + (c - 'A' + 1);
    if (column - 1 > static_cast<long long>(xlsx_last_column)) return -1;
    ++letters;
  }
  return letters ? column - 1 : -1;
}

std::string xlsx_metni(const std::vector<xml_part>& parts) { return workbook_reader(parts).read(); }

}  // namespace doravek::office
