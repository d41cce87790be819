/*
 * Parses XML leniently into an xml_node tree, so malformed input still yields a tree instead of an
 * error. scanner keeps a stack whose first entry is a tag-less document node. Text goes to the
 * innermost open element, an opening tag pushes a node, and a closing tag pops up to the nearest
 * open element of that name. Elements still open at the end are closed where they stand, and caps
 * on depth, element count and attribute count bound the tree. decode_entities, attr, child and num
 * read values out of the finished tree.
 */
#include "doravek/udf/xml.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "doravek/text/utf.hpp"

namespace doravek::udf {
namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Requires pos <= s.size(); the size test comes first, so compare never reads past the end.
bool starts_with(std::string_view s, std::size_t pos, std::string_view prefix) {
  return s.size() - pos >= prefix.size() && s.compare(pos, prefix.size(), prefix) == 0;
}

// One entity at `raw[pos]` == '&'. Returns the bytes consumed (0 when it is not one we decode).
std::size_t decode_entity_at(std::string_view raw, std::size_t pos, std::string& out) {
  // The longest entity we decode is "&#x10FFFF;"; looking no further keeps a run of bare "&" linear.
  const std::size_t semi = raw.substr(0, std::min(raw.size(), pos + 13)).find(';', pos + 1);
  // Without a semicolon in the window, decode_entities copies the '&' literally, so "&amp" stays
  // as written.
  if (semi == std::string_view::npos) return 0;
  const std::string_view name = raw.substr(pos + 1, semi - pos - 1);
  // used counts from the '&' through the ';': "&#x41;" consumes 6 bytes and appends "A".
  const std::size_t used = semi - pos + 1;
  if (name == "amp") return out += '&', used;
  if (name == "lt") return out += '<', used;
  if (name == "gt") return out += '>', used;
  if (name == "quot") return out += '"', used;
  if (name == "apos") return out += '\'', used;
  // Any other named entity, such as "&nbsp;", is not decoded and stays literal.
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  unsigned long value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    value = value * (hex ? 16 : 10) + d;
    // Checked after every digit, so a long digit string is rejected before the value can overflow.
    if (value > 0x10FFFF) return 0;
  }
  // Zero and UTF-16 surrogate code points are rejected and stay literal.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  text::append_utf8(out, static_cast<char32_t>(value));
  return used;
}

// Meant for one run per instance, since run moves the document node out of the stack.
class scanner {
 public:
  // The document node is never closed; it collects the top-level elements.
  explicit scanner(std::string_view xml) : m_in(xml) { m_open.emplace_back(); }

  // Alternates text and markup until the input ends; each markup branch advances m_pos, so the
  // loop always makes progress.
  xml_node run() {
    while (m_pos < m_in.size()) {
      const std::size_t lt = m_in.find('<', m_pos);
      if (lt == std::string_view::npos) {
        append_text(m_in.substr(m_pos));
        break;
      }
      append_text(m_in.substr(m_pos, lt - m_pos));
      m_pos = lt;
      markup();
    }
    while (m_open.size() > 1) close_top();
    return std::move(m_open.front());
  }

 private:
  // Text is decoded only when it holds '&', which saves the decoding pass in the common case.
  void append_text(std::string_view raw) {
    if (raw.empty()) return;
    if (raw.find('&') == std::string_view::npos) m_open.back().text += raw;
    else m_open.back().text += decode_entities(raw);
  }

  // Skips to just past `end`, or to the end of the input when it never comes.
  std::string_view take_until(std::string_view end) {
    const std::size_t found = m_in.find(end, m_pos);
    const std::size_t stop = found == std::string_view::npos ? m_in.size() : found;
    const std::string_view taken = m_in.substr(m_pos, stop - m_pos);
    // An unterminated construct consumes the rest of the input and ends the scan.
    m_pos = found == std::string_view::npos ? m_in.size() : found + end.size();
    return taken;
  }

  void markup() {
    // CDATA goes into the current element raw, without entity decoding; comments are dropped;
    // processing instructions and declarations are skipped up to the next '>'.
    if (starts_with(m_in, m_pos, "<![CDATA[")) {
      m_pos += 9;
      m_open.back().text += take_until("]]>");
    } else if (starts_with(m_in, m_pos, "<!--")) {
      m_pos += 4;
      take_until("-->");
    } else if (starts_with(m_in, m_pos, "<?") || starts_with(m_in, m_pos, "<!")) {
      take_until(">");
    } else if (starts_with(m_in, m_pos, "</")) {
      m_pos += 2;
      closing_tag(take_until(">"));
    } else if (m_pos + 1 < m_in.size() && !is_xml_space(m_in[m_pos + 1]) && m_in[m_pos + 1] != '>' &&
               m_in[m_pos + 1] != '/') {
      ++m_pos;
      opening_tag();
    } else {
      // A lone "<" (followed by space, ">" or the end) is text, as a browser would show it.
      m_open.back().text += '<';
      ++m_pos;
    }
  }

  // The name is matched against open elements from the innermost outward, never against the
  // document node. A match closes that element and every element opened inside it: with a, b and c
  // open, "</a>" closes c, b and then a. A name that matches nothing is ignored.
  void closing_tag(std::string_view raw) {
    std::size_t end = 0;
    while (end < raw.size() && !is_xml_space(raw[end])) ++end;
    const std::string_view name = raw.substr(0, end);
    for (std::size_t i = m_open.size(); i-- > 1;) {
      if (m_open[i].tag == name) {
        while (m_open.size() > i) close_top();
        return;
      }
    }
  }

  // Callers keep at least two entries on the stack, so a parent always remains.
  void close_top() {
    xml_node done = std::move(m_open.back());
    m_open.pop_back();
    m_open.back().children.push_back(std::move(done));
  }

  // Reads the tag name up to a space, '/' or '>', then attributes until '>' or "/>". A '/' not
  // followed by '>' is stepped over. Input that ends inside the tag still keeps the node, left
  // open.
  void opening_tag() {
    const std::size_t name_start = m_pos;
    while (m_pos < m_in.size() && !is_xml_space(m_in[m_pos]) && m_in[m_pos] != '/' && m_in[m_pos] != '>') ++m_pos;
    xml_node node;
    node.tag = std::string(m_in.substr(name_start, m_pos - name_start));
    bool empty = false;
    while (m_pos < m_in.size()) {
      const char c = m_in[m_pos];
      if (is_xml_space(c)) {
        ++m_pos;
      } else if (c == '>') {
        ++m_pos;
        break;
      } else if (c == '/') {
        ++m_pos;
        if (m_pos < m_in.size() && m_in[m_pos] == '>') {
          ++m_pos;
          empty = true;
          break;
        }
      } else {
        attribute(node);
      }
    }
    // Past max_xml_depth or max_xml_elements the element is dropped after its attributes are read,
    // so its text and children fall into the enclosing element.
    const bool keep = m_open.size() <= max_xml_depth && m_elements < max_xml_elements;
    if (!keep) return;
    ++m_elements;
    m_open.push_back(std::move(node));
    // A self-closing element is pushed and closed at once, landing among the current element's
    // children.
    if (empty) close_top();
  }

  // A name without '=' gets an empty value. A quoted value runs to the matching quote, or to the
  // end of input when that quote is missing; a bare value runs to a space or '>'. Both forms are
  // entity-decoded.
  void attribute(xml_node& node) {
    const std::size_t name_start = m_pos;
    while (m_pos < m_in.size() && !is_xml_space(m_in[m_pos]) && m_in[m_pos] != '=' && m_in[m_pos] != '>' &&
           m_in[m_pos] != '/')
      ++m_pos;
    const std::string_view name = m_in.substr(name_start, m_pos - name_start);
    std::size_t look = m_pos;
    while (look < m_in.size() && is_xml_space(m_in[look])) ++look;
    std::string value;
    if (look < m_in.size() && m_in[look] == '=') {
      m_pos = look + 1;
      while (m_pos < m_in.size() && is_xml_space(m_in[m_pos])) ++m_pos;
      if (m_pos < m_in.size() && (m_in[m_pos] == '"' || m_in[m_pos] == '\'')) {
        const char quote[2] = {m_in[m_pos], '\0'};
        ++m_pos;
        value = decode_entities(take_until(quote));
      } else {
        const std::size_t value_start = m_pos;
        while (m_pos < m_in.size() && !is_xml_space(m_in[m_pos]) && m_in[m_pos] != '>') ++m_pos;
        value = decode_entities(m_in.substr(value_start, m_pos - value_start));
      }
    }
    if (name.empty()) {
      // "=value" without a name: the value is consumed and dropped; a stray "/" or quote is
      // stepped over so the scan always moves on.
      if (m_pos == name_start) ++m_pos;
      return;
    }
    // Beyond the document-wide cap, or 256 on one element, further attributes are parsed and
    // discarded. Repeated names are all kept, and attr returns the first.
    if (m_attributes >= max_xml_attributes || node.attrs.size() >= 256) return;
    ++m_attributes;
    node.attrs.emplace_back(std::string(name), std::move(value));
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
  std::vector<xml_node> m_open;  // the document node, then the open elements, innermost last
  std::size_t m_elements = 0;
  std::size_t m_attributes = 0;
};

}  // namespace

// Linear search, first match wins; nullptr when the name is absent.
const std::string* xml_node::attr(std::string_view name) const {
  for (const auto& [key, value] : attrs)
    if (key == name) return &value;
  return nullptr;
}

// Any '&' that decode_entity_at rejects is copied as is.
std::string decode_entities(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '&') {
      if (const std::size_t used = decode_entity_at(raw, i, out)) {
        i += used;
        continue;
      }
    }
    out += raw[i++];
  }
  return out;
}

xml_node parse_xml(std::string_view xml) { return scanner(xml).run(); }

// Only direct children are searched; the first with the tag wins.
const xml_node* child(const xml_node& node, std::string_view tag) {
  for (const auto& c : node.children)
    if (c.tag == tag) return &c;
  return nullptr;
}

// Returns fallback when the attribute is missing, blank, longer than 64 characters after trimming,
// holds other characters, leaves unread text or is not finite. " 12.5 " gives 12.5, while "12px",
// "1..2" and "1e999" give fallback.
double num(const xml_node& node, std::string_view name, double fallback) {
  const std::string* raw = node.attr(name);
  if (!raw) return fallback;
  std::size_t begin = 0, end = raw->size();
  while (begin < end && is_xml_space((*raw)[begin])) ++begin;
  while (end > begin && is_xml_space((*raw)[end - 1])) --end;
  if (begin == end || end - begin > 64) return fallback;
  const std::string digits = raw->substr(begin, end - begin);
  // strtod also reads hexadecimal floats, "inf" and "nan"; a number here is decimal only.
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return fallback;
  char* stop = nullptr;
  const double value = std::strtod(digits.c_str(), &stop);
  if (stop != digits.c_str() + digits.size() || !std::isfinite(value)) return fallback;
  return value;
}

}  // namespace doravek::udf
