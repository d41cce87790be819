#include "doravek/answer/render.hpp"

#include <algorithm>
#include <vector>

#include "doravek/legislation/law_codes.hpp"
#include "doravek/legislation/statute_ref.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::answer {
namespace {

using legislation::fold_code_char;
using legislation::law_code;
using legislation::law_codes;
using legislation::parse_statute_ref;
using legislation::statute_ref;

using text::decode_utf8;
using text::encode_utf8;

bool is_word_char(char32_t c) { return text::is_letter(c) || text::is_digit(c); }
bool is_ascii_word(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_';
}

std::string text_field(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::size_t digits_at(const std::u32string& s, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < s.size() && text::is_digit(s[pos + n])) ++n;
  return n;
}

std::size_t spaces_at(const std::u32string& s, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < s.size() && s[pos + n] != U'\n' && text::is_space(s[pos + n])) ++n;
  return n;
}

bool word_at(const std::u32string& s, std::size_t pos, std::u32string_view word) {
  if (pos + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (fold_code_char(s[pos + i]) != fold_code_char(word[i])) return false;
  return true;
}

// 1. "[K6098 m. 49]" (also "m. Geçici 1", "m. 49/2") → "6098 sayılı Kanun m.49".
bool law_number_marker(const std::u32string& s, std::size_t pos, std::u32string& out, std::size_t& end) {
  if (s[pos] != U'[' || pos + 1 >= s.size() || s[pos + 1] != U'K') return false;
  std::size_t p = pos + 2;
  const std::size_t number = digits_at(s, p);
  if (number < 3 || number > 5) return false;
  const std::u32string law = s.substr(p, number);
  p += number;
  p += spaces_at(s, p);
  if (!word_at(s, p, U"m.")) return false;
  p += 2;
  p += spaces_at(s, p);
  std::u32string kind;
  for (const std::u32string_view word : {std::u32string_view(U"Geçici"), std::u32string_view(U"Ek"),
                                         std::u32string_view(U"Mükerrer")}) {
    if (word_at(s, p, word) && spaces_at(s, p + word.size()) > 0) {
      kind = s.substr(p, word.size());
      p += word.size() + spaces_at(s, p + word.size());
      break;
    }
  }
  const std::size_t article = digits_at(s, p);
  if (article == 0) return false;
  std::u32string reference = s.substr(p, article);
  p += article;
  if (p < s.size() && s[p] == U'/') {
    std::size_t q = p + 1;
    while (q < s.size() && (is_word_char(s[q]) || s[q] == U'-')) ++q;
    if (q == p + 1) return false;
    reference += s.substr(p, q - p);
    p = q;
  }
  if (p >= s.size() || s[p] != U']') return false;
  out += law + U" sayılı Kanun m." + (kind.empty() ? U"" : kind + U" ") + reference;
  end = p + 1;
  return true;
}

// 3. "[TBK m. 49/2]" → "TBK m.49/2", so that the scanner reads it as a bare reference.
bool code_marker(const std::u32string& s, std::size_t pos, std::u32string& out, std::size_t& end) {
  if (s[pos] != U'[' || pos + 1 >= s.size() || !text::is_upper_tr(s[pos + 1])) return false;
  std::size_t p = pos + 1;
  while (p < s.size() && text::is_letter(s[p])) ++p;
  const std::size_t letters = p - pos - 1;
  if (letters < 2 || letters > 8) return false;
  const std::u32string code = s.substr(pos + 1, letters);
  const std::size_t gap = spaces_at(s, p);
  if (gap == 0 || !word_at(s, p + gap, U"m.")) return false;
  p += gap + 2;
  p += spaces_at(s, p);
  const std::size_t rest_start = p;
  while (p < s.size() && s[p] != U']' && s[p] != U'\n' && p - rest_start <= 24) ++p;
  if (p >= s.size() || s[p] != U']' || p == rest_start || p - rest_start > 24) return false;
  out += code + U" m." + s.substr(rest_start, p - rest_start);
  end = p + 1;
  return true;
}

// 2. "K6098 sayılı" → "6098 sayılı".
bool k_number(const std::u32string& s, std::size_t pos, std::u32string& out, std::size_t& end) {
  if (s[pos] != U'K' || (pos > 0 && is_word_char(s[pos - 1]))) return false;
  const std::size_t number = digits_at(s, pos + 1);
  if (number == 0) return false;
  const std::size_t gap = spaces_at(s, pos + 1 + number);
  if (gap == 0 || !word_at(s, pos + 1 + number + gap, U"sayılı")) return false;
  out += s.substr(pos + 1, number + gap);
  end = pos + 1 + number + gap;
  return true;
}

// 4. " [K12]" → "" once no citation data can ever resolve it. The blanks before it go too, but
// not line feeds: a marker opening a paragraph must not glue it to the one before.
bool bare_decision_marker(const std::u32string& s, std::size_t pos, std::size_t& end) {
  std::size_t p = pos + spaces_at(s, pos);
  if (p + 3 >= s.size() || s[p] != U'[' || s[p + 1] != U'K' || s[p + 2] < U'1' || s[p + 2] > U'9') return false;
  p += 3;
  if (p < s.size() && text::is_digit(s[p])) ++p;
  if (p >= s.size() || s[p] != U']') return false;
  end = p + 1;
  return true;
}

using rewrite_step = bool (*)(const std::u32string&, std::size_t, std::u32string&, std::size_t&);

std::u32string rewrite_all(const std::u32string& s, rewrite_step step) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t end = pos;
    if (step(s, pos, out, end)) pos = end;
    else out += s[pos++];
  }
  return out;
}

// ---- inline scanning --------------------------------------------------------------------------------

struct scan_context {
  const json& citations;
  const json& sources;
};

std::string citation_marker(const json& citation, std::size_t index) {
  const std::string section = text_field(citation, "section");
  return section.empty() ? "K" + std::to_string(index + 1) : section;
}

json statute_node(const statute_ref& ref) {
  const std::string label = ref.label();
  std::string title;
  if (!ref.law_name.empty()) title = std::string(ref.law_name) + " · ";
  title += label;
  if (ref.raw != label) title += " (" + ref.raw + ")";
  title += " (açıklama için tıklayın)";
  return {{"type", "statute"},
          {"raw", ref.raw},
          {"code", ref.law_code},
          {"lawNumber", ref.law_number ? json(*ref.law_number) : json()},
          {"article", ref.article_number},
          {"subPart", ref.sub_part ? json(*ref.sub_part) : json()},
          {"name", ref.law_name.empty() ? json() : json(std::string(ref.law_name))},
          {"label", label},
          {"title", title}};
}

json bracket_node(const std::string& inside, const scan_context& context) {
  if (const auto ref = parse_statute_ref(inside)) return statute_node(*ref);
  if (context.citations.is_array()) {
    for (std::size_t i = 0; i < context.citations.size(); ++i) {
      if (citation_marker(context.citations[i], i) != inside) continue;
      return {{"type", "citation"},
              {"marker", inside},
              {"decisionId", text_field(context.citations[i], "decisionId")},
              {"title", "Karar atfı: tıklayın, kararı açın"}};
    }
  }
  if (context.sources.is_array()) {
    for (const json& source : context.sources) {
      if (text_field(source, "marker") != inside) continue;
      return {{"type", "source"}, {"marker", inside}, {"source", source}, {"title", "Karar atfı: kaynak bilgisi"}};
    }
  }
  return {{"type", "marker"}, {"text", inside}};
}

// A bare reference: a known code (not inside a word), an optional ".", then "m.", "md" or "madde"
// (optionally with "."), the number and an optional "/" or "-" part. Returns its end, or 0.
std::size_t bare_reference(const std::u32string& s, std::size_t pos) {
  if (pos > 0 && is_word_char(s[pos - 1])) return 0;
  static const std::vector<std::u32string> codes = [] {
    std::vector<std::u32string> list;
    for (const law_code& entry : law_codes())
      if (entry.in_text) list.push_back(decode_utf8(entry.code));
    return list;
  }();
  std::size_t best = 0;
  for (const std::u32string& code : codes) {
    if (!word_at(s, pos, code)) continue;
    std::size_t p = pos + code.size();
    if (p < s.size() && s[p] == U'.') ++p;
    p += spaces_at(s, p);
    if (word_at(s, p, U"madde")) p += 5;
    else if (word_at(s, p, U"md")) p += 2;
    else if (word_at(s, p, U"m.")) p += 1;
    else continue;
    if (p < s.size() && s[p] == U'.') ++p;
    p += spaces_at(s, p);
    const std::size_t number = digits_at(s, p);
    if (number == 0) continue;
    p += number;
    std::size_t q = p + spaces_at(s, p);
    if (q < s.size() && (s[q] == U'/' || s[q] == U'-')) {
      q += 1 + spaces_at(s, q + 1);
      std::size_t r = q;
      while (r < s.size() && (is_ascii_word(s[r]) || s[r] == U'-')) ++r;
      if (r > q) p = r;
    }
    best = std::max(best, p);
  }
  return best;
}

void flush_text(std::u32string& pending, json& nodes) {
  if (pending.empty()) return;
  nodes.push_back({{"type", "text"}, {"text", encode_utf8(pending)}});
  pending.clear();
}

json scan(const std::u32string& s, const scan_context& context) {
  json nodes = json::array();
  std::u32string pending;
  for (std::size_t pos = 0; pos < s.size();) {
    if (s[pos] == U'[') {
      std::size_t close = pos + 1;
      while (close < s.size() && s[close] != U']' && s[close] != U'\n') ++close;
      if (close < s.size() && s[close] == U']') {
        flush_text(pending, nodes);
        nodes.push_back(bracket_node(encode_utf8(s.substr(pos + 1, close - pos - 1)), context));
        pos = close + 1;
        continue;
      }
    }
    if (s[pos] == U'*' && pos + 1 < s.size() && s[pos + 1] == U'*') {
      std::size_t close = pos + 2;
      while (close < s.size() && s[close] != U'*' && s[close] != U'\n') ++close;
      if (close > pos + 2 && close + 1 < s.size() && s[close] == U'*' && s[close + 1] == U'*') {
        flush_text(pending, nodes);
        nodes.push_back({{"type", "bold"}, {"children", scan(s.substr(pos + 2, close - pos - 2), context)}});
        pos = close + 2;
        continue;
      }
    }
    if (const std::size_t end = bare_reference(s, pos)) {
      const std::string token = encode_utf8(s.substr(pos, end - pos));
      if (const auto ref = parse_statute_ref(token)) {
        flush_text(pending, nodes);
        nodes.push_back(statute_node(*ref));
      } else {
        pending += s.substr(pos, end - pos);
      }
      pos = end;
      continue;
    }
    pending += s[pos++];
  }
  flush_text(pending, nodes);
  return nodes;
}

// ---- blocks -----------------------------------------------------------------------------------------------

std::vector<std::u32string> split_lines(const std::u32string& block) {
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= block.size(); ++pos) {
    if (pos == block.size() || block[pos] == U'\n') {
      lines.push_back(block.substr(start, pos - start));
      start = pos + 1;
    }
  }
  return lines;
}

std::u32string trim32(const std::u32string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && text::is_space(s[begin])) ++begin;
  while (end > begin && text::is_space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

bool is_heading(const std::vector<std::u32string>& lines, std::u32string& inner) {
  if (lines.size() != 1) return false;
  const std::u32string line = trim32(lines[0]);
  if (line.size() < 5 || line.compare(0, 2, U"**") != 0 || line.compare(line.size() - 2, 2, U"**") != 0) return false;
  inner = line.substr(2, line.size() - 4);
  return inner.find(U'*') == std::u32string::npos;
}

bool is_separator_row(const std::u32string& line) {
  if (line.find(U'-') == std::u32string::npos) return false;
  return std::all_of(line.begin(), line.end(),
                     [](char32_t c) { return c == U'|' || c == U':' || c == U'-' || c == U' ' || c == U'\t'; });
}

std::vector<std::u32string> table_cells(const std::u32string& raw) {
  std::u32string line = trim32(raw);
  if (!line.empty() && line.front() == U'|') line.erase(0, 1);
  if (!line.empty() && line.back() == U'|') line.pop_back();
  std::vector<std::u32string> cells;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= line.size(); ++pos) {
    if (pos == line.size() || line[pos] == U'|') {
      cells.push_back(trim32(line.substr(start, pos - start)));
      start = pos + 1;
    }
  }
  return cells;
}

json render_block(const std::u32string& block, const scan_context& context) {
  const std::vector<std::u32string> lines = split_lines(block);
  std::u32string inner;
  if (is_heading(lines, inner)) return {{"type", "heading"}, {"children", scan(inner, context)}};

  if (lines.size() >= 2 && lines[0].find(U'|') != std::u32string::npos && is_separator_row(lines[1])) {
    const auto header_cells = table_cells(lines[0]);
    json header = json::array();
    for (const auto& cell : header_cells) header.push_back(scan(cell, context));
    json rows = json::array();
    for (std::size_t i = 2; i < lines.size(); ++i) {
      if (trim32(lines[i]).empty()) continue;
      auto cells = table_cells(lines[i]);
      if (cells.size() < header_cells.size()) cells.resize(header_cells.size());
      json row = json::array();
      for (const auto& cell : cells) row.push_back(scan(cell, context));
      rows.push_back(std::move(row));
    }
    return {{"type", "table"}, {"header", std::move(header)}, {"rows", std::move(rows)}};
  }

  const bool list = std::all_of(lines.begin(), lines.end(), [](const std::u32string& line) {
    return line.compare(0, 2, U"- ") == 0 || line.compare(0, 2, U"* ") == 0;
  });
  if (list) {
    json items = json::array();
    for (const auto& line : lines) items.push_back(scan(line.substr(2), context));
    return {{"type", "list"}, {"items", std::move(items)}};
  }

  json paragraph = json::array();
  for (const auto& line : lines) paragraph.push_back(scan(line, context));
  return {{"type", "paragraph"}, {"lines", std::move(paragraph)}};
}

}  // namespace

std::string prerewrite(std::string_view text, bool streaming, bool has_citation_data) {
  std::u32string s = decode_utf8(text);
  s = rewrite_all(s, law_number_marker);
  s = rewrite_all(s, k_number);
  s = rewrite_all(s, code_marker);
  if (!has_citation_data && !streaming)
    s = rewrite_all(s, [](const std::u32string& in, std::size_t pos, std::u32string&, std::size_t& end) {
      return bare_decision_marker(in, pos, end);
    });
  return encode_utf8(s);
}

json scan_inline(std::string_view line, const json& citations, const json& sources) {
  return scan(decode_utf8(line), scan_context{citations, sources});
}

json sources_list(std::string_view text, const json& sources) {
  json listed = json::array();
  if (!sources.is_array()) return listed;
  std::vector<std::string> taken;
  const auto take = [&](const json& source) {
    std::string key = text_field(source, "marker");
    if (key.empty()) key = source.dump(-1, ' ', false, json::error_handler_t::replace);
    if (listed.size() >= 8 || std::find(taken.begin(), taken.end(), key) != taken.end()) return;
    taken.push_back(key);
    listed.push_back(source);
  };
  // Cited first, in the order the text first cites them.
  std::vector<std::pair<std::size_t, const json*>> cited;
  for (const json& source : sources) {
    const std::string marker = text_field(source, "marker");
    if (marker.empty()) continue;
    const std::size_t at = text.find("[" + marker + "]");
    if (at != std::string_view::npos) cited.emplace_back(at, &source);
  }
  std::stable_sort(cited.begin(), cited.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [at, source] : cited) take(*source);
  for (const json& source : sources) {
    const auto in_prompt = source.is_object() ? source.find("inPrompt") : source.end();
    if (source.is_object() && in_prompt != source.end() && *in_prompt == false) continue;
    take(source);
  }
  return listed;
}

json render_answer(const render_input& input) {
  const bool has_citation_data = (input.citations.is_array() && !input.citations.empty()) ||
                                 (input.sources.is_array() && !input.sources.empty());
  const std::u32string s = decode_utf8(prerewrite(input.text, input.streaming, has_citation_data));
  const scan_context context{input.citations, input.sources};
  json blocks = json::array();
  // Blocks are separated by runs of two or more line feeds.
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= s.size();) {
    std::size_t run = 0;
    while (pos + run < s.size() && s[pos + run] == U'\n') ++run;
    if (pos == s.size() || run >= 2) {
      const std::u32string block = s.substr(start, pos - start);
      if (!trim32(block).empty()) blocks.push_back(render_block(block, context));
      if (pos == s.size()) break;
      pos += run;
      start = pos;
    } else {
      pos += std::max<std::size_t>(run, 1);
    }
  }
  return {{"blocks", std::move(blocks)},
          {"streaming", input.streaming},
          {"sources", sources_list(input.text, input.sources)}};
}

}  // namespace doravek::answer
