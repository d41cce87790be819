/*
 * Turns a petition's plain text into a list of display blocks and writes them out as JSON.
 * view_blocks takes the per-line kinds from udf::satirlara_ayir and scans the lines once; each
 * step consumes one line or a run of lines. It applies the first rule that fits, in this order:
 * blank, court, numbered item, signature kind, section heading, deep-indent signature, label,
 * paragraph. The helper predicates work on decoded code points, so capitals and spaces are judged
 * per character. to_json writes only the fields that each kind uses.
 */
#include "doravek/petition/view_blocks.hpp"

#include <algorithm>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "doravek/udf/layout.hpp"

namespace doravek::petition {
namespace {

using udf::satir_turu;

// Addressees a petition is written to; before any other block, a line ending with one of these is
// the court heading even when the layout model did not take it for one.
constexpr std::u32string_view addressee_endings[] = {
    U"HAKİMLİĞİ'NE",   U"HAKİMLİĞİNE",   U"HÂKİMLİĞİ'NE",        U"HÂKİMLİĞİNE",        U"BAŞKANLIĞI'NA",
    U"BAŞKANLIĞINA",   U"MAHKEMESİNE",   U"MAHKEMESİ'NE",        U"MÜDÜRLÜĞÜ'NE",       U"MÜDÜRLÜĞÜNE",
    U"SAVCILIĞI'NA",   U"SAVCILIĞINA",   U"NOTERLİĞİ'NE",        U"NOTERLİĞİNE",        U"KURULU'NA",
    U"KURULUNA",       U"DAİRESİ'NE",    U"DAİRESİNE",           U"GENEL MÜDÜRLÜĞÜ'NE", U"GENEL MÜDÜRLÜĞÜNE",
    U"KAYMAKAMLIĞI'NA", U"KAYMAKAMLIĞINA", U"VALİLİĞİ'NE",        U"VALİLİĞİNE",
};

bool is_capital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || c == U'Ç' || c == U'Ğ' || c == U'İ' || c == U'Ö' || c == U'Ş' || c == U'Ü';
}

std::u32string trimmed(const std::u32string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && text::is_space(s[b])) ++b;
  while (e > b && text::is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::size_t units_of(std::u32string_view s) {
  std::size_t n = 0;
  for (char32_t c : s) n += text::utf16_units(c);
  return n;
}

bool addressed(const std::u32string& line) {
  // Upper-casing with Turkish rules lets "Ankara Asliye Hukuk Mahkemesine" match "MAHKEMESİNE";
  // lines under 8 UTF-16 units never count.
  const std::u32string upper = text::decode_utf8(text::to_upper_tr(text::encode_utf8(trimmed(line))));
  if (units_of(upper) < 8) return false;
  return std::any_of(std::begin(addressee_endings), std::end(addressee_endings), [&](std::u32string_view ending) {
    return upper.size() >= ending.size() && std::u32string_view(upper).substr(upper.size() - ending.size()) == ending;
  });
}

// Indented by 25 spaces or more: the signature column.
bool deep_indent(const std::u32string& line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == U' ') ++n;
  // A line of only spaces is not a signature line, because something must follow the indent.
  return n >= 25 && n < line.size();
}

// A number, a full stop and white space.
bool numbered(const std::u32string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == U' ') ++i;
  const std::size_t digits = i;
  while (i < line.size() && line[i] >= U'0' && line[i] <= U'9') ++i;
  // There must be at least one digit, then a full stop, then a white-space character, so "12.
  // Davacı" matches while "12." alone or "12.5" does not.
  return i > digits && i + 1 < line.size() && line[i] == U'.' && text::is_space(line[i + 1]);
}

// 2 to 30 capitals and spaces (at least one capital), a colon, the rest; leading blanks allowed.
// Returns the position of the colon, or npos.
std::size_t label_colon(const std::u32string& line) {
  std::size_t i = 0;
  while (i < line.size() && text::is_space(line[i])) ++i;
  const std::size_t start = i;
  bool capital = false;
  for (; i < line.size() && (is_capital(line[i]) || line[i] == U' '); ++i) capital = capital || line[i] != U' ';
  // The length counts from the first non-blank to the colon, including spaces before the colon, so
  // "DAVACI :" gives 7. A lower-case letter stops the scan, so "Davacı:" is not a label.
  if (i >= line.size() || line[i] != U':' || !capital || i - start < 2 || i - start > 30) return std::u32string::npos;
  return i;
}

bool roman_numbered(const std::u32string& t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == U'I' || t[i] == U'V' || t[i] == U'X')) ++i;
  // Only I, V and X are read, with no check of numeral order, followed by "." or ")" and white
  // space.
  return i > 0 && i + 1 < t.size() && (t[i] == U'.' || t[i] == U')') && text::is_space(t[i + 1]);
}

std::string utf8(const std::u32string& s) { return text::encode_utf8(s); }

}  // namespace

// The return after the switch answers any value outside the listed kinds.
std::string_view block_kind_name(block_kind kind) {
  switch (kind) {
    case block_kind::spacer: return "spacer";
    case block_kind::court: return "court";
    case block_kind::item: return "item";
    case block_kind::signature: return "signature";
    case block_kind::heading: return "heading";
    case block_kind::label: return "label";
    case block_kind::paragraph: return "paragraph";
  }
  return "paragraph";
}

std::vector<view_block> view_blocks(std::string_view petition) {
  const auto kinds = udf::satirlara_ayir(petition);
  std::vector<std::u32string> lines;
  lines.reserve(kinds.size());
  for (const auto& s : kinds) lines.push_back(text::decode_utf8(s.ham));

  std::vector<view_block> blocks;
  const auto blank = [&](std::size_t i) { return trimmed(lines[i]).empty(); };
  // A line that ends the value lines of a label or the lines of a numbered item.
  const auto stops = [&](std::size_t i) {
    // These are the starts of other blocks, so items and labels take only plain continuation
    // lines.
    return blank(i) || numbered(lines[i]) || label_colon(lines[i]) != std::u32string::npos || deep_indent(lines[i]);
  };
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::u32string& line = lines[i];
    if (blank(i)) {
      blocks.push_back({block_kind::spacer, {}, {}, {}});
      ++i;
      continue;
    }
    // This stays true while every block so far is a spacer, so only the first non-blank line can
    // become a court block by its ending alone.
    const bool nothing_before = std::none_of(blocks.begin(), blocks.end(), [](const view_block& b) { return b.kind != block_kind::spacer; });
    // A line the layout model marks as mahkeme becomes a court block at any position.
    if (kinds[i].tur == satir_turu::mahkeme || (nothing_before && addressed(line))) {
      blocks.push_back({block_kind::court, {}, utf8(trimmed(line)), {}});
      ++i;
      continue;
    }
    if (numbered(line)) {
      // Item lines keep their raw text, untrimmed, while the court, heading and label text is
      // trimmed.
      view_block item{block_kind::item, {kinds[i].ham}, {}, {}};
      for (++i; i < lines.size() && !stops(i); ++i) item.lines.push_back(kinds[i].ham);
      blocks.push_back(std::move(item));
      continue;
    }
    if (kinds[i].tur == satir_turu::imza) {
      view_block signature{block_kind::signature, {}, {}, {}};
      // Consumes every consecutive line the layout model marks as imza.
      for (; i < lines.size() && kinds[i].tur == satir_turu::imza; ++i) signature.lines.push_back(kinds[i].ham);
      blocks.push_back(std::move(signature));
      continue;
    }
    const std::size_t colon = label_colon(line);
    if (kinds[i].tur == satir_turu::bolum && colon == std::u32string::npos) {
      const std::u32string t = trimmed(line);
      // t is not empty because blank lines were handled first. Example: "AÇIKLAMALAR" becomes
      // "AÇIKLAMALAR :", while "I. OLAYLAR" and "Deliller ve istem:" stay as they are.
      const bool plain = roman_numbered(t) || t.back() == U':';
      blocks.push_back({block_kind::heading, {}, utf8(t) + (plain ? "" : " :"), {}});
      ++i;
      continue;
    }
    if (deep_indent(line)) {
      view_block signature{block_kind::signature, {}, {}, {}};
      // A run of deeply indented lines becomes a signature even when the layout model gave those
      // lines another kind.
      for (; i < lines.size() && deep_indent(lines[i]); ++i) signature.lines.push_back(kinds[i].ham);
      blocks.push_back(std::move(signature));
      continue;
    }
    if (colon != std::u32string::npos) {
      // The text is the part before the colon and the value is the rest of the line, both trimmed;
      // lines that do not stop the block are then added to lines.
      view_block label{block_kind::label, {}, utf8(trimmed(line.substr(0, colon))), utf8(trimmed(line.substr(colon + 1)))};
      for (++i; i < lines.size() && !stops(i); ++i) label.lines.push_back(kinds[i].ham);
      // A bare "DELİLLER:" with nothing after it and a stopping line next becomes a heading whose
      // text keeps the colon.
      if (label.value.empty() && label.lines.empty()) {
        label.kind = block_kind::heading;
        label.text = utf8(trimmed(line));
      }
      blocks.push_back(std::move(label));
      continue;
    }
    // Any other line is a one-line paragraph; consecutive paragraphs are not merged.
    blocks.push_back({block_kind::paragraph, {kinds[i].ham}, {}, {}});
    ++i;
  }
  // Spacers frame nothing at the very start or end.
  while (!blocks.empty() && blocks.front().kind == block_kind::spacer) blocks.erase(blocks.begin());
  while (!blocks.empty() && blocks.back().kind == block_kind::spacer) blocks.pop_back();
  return blocks;
}

nlohmann::json to_json(const std::vector<view_block>& blocks) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& b : blocks) {
    nlohmann::json block = {{"kind", std::string(block_kind_name(b.kind))}};
    // Spacers carry only their kind; court and heading blocks have text but no lines, and labels
    // have text, value and lines.
    if (b.kind == block_kind::court || b.kind == block_kind::heading || b.kind == block_kind::label) block["text"] = b.text;
    if (b.kind == block_kind::label) block["value"] = b.value;
    if (b.kind != block_kind::spacer && b.kind != block_kind::court && b.kind != block_kind::heading) block["lines"] = b.lines;
    out.push_back(std::move(block));
  }
  return out;
}

}  // namespace doravek::petition
