// Clauses: the units documents are aligned by. A line is one clause unless it is longer than 280
// UTF-16 units; then it is cut after each sentence end (". ", "! ", "? ", "; ").
#include <algorithm>

#include "align.hpp"
#include "doravek/comparison/comparison.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::comparison {
namespace {

bool is_line_break(char c) { return c == '\n' || c == '\r'; }
bool ends_sentence(char32_t c) { return c == U'.' || c == U'!' || c == U'?' || c == U';'; }

// Pieces of a long line, each cut right after a sentence end that white space follows.
std::vector<std::string_view> sentence_pieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    const char32_t c = text::next_code_point(line, pos);
    if (!ends_sentence(c) || pos >= line.size()) continue;
    std::size_t after = pos;
    if (!text::is_space(text::next_code_point(line, after))) continue;
    pieces.push_back(line.substr(start, pos - start));
    start = pos;
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

bool blank(std::string_view rest) { return text::trim(rest).empty(); }

}  // namespace

std::string normalise(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  std::string out;
  out.reserve(trimmed.size());
  bool in_space = false;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const char32_t c = text::next_code_point(trimmed, pos);
    if (text::is_space(c)) {
      in_space = true;
      continue;
    }
    if (in_space) out += ' ';
    in_space = false;
    text::append_utf8(out, text::lower_tr(c));
  }
  return out;
}

clause_list split_clauses(std::string_view input) {
  clause_list out;
  std::size_t pos = 0;
  while (pos < input.size()) {
    while (pos < input.size() && is_line_break(input[pos])) ++pos;
    const std::size_t end = std::min(input.find_first_of("\r\n", pos), input.size());
    const std::string_view line = text::trim(input.substr(pos, end - pos));
    pos = end;
    if (line.empty()) continue;
    if (text::utf16_length(line) <= clause_max_units) {
      out.clauses.emplace_back(line);
    } else {
      const auto pieces = sentence_pieces(line);
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string_view piece = text::trim(pieces[k]);
        if (piece.empty()) continue;
        if (out.clauses.size() == clause_ceiling) {
          out.truncated = true;
          return out;
        }
        out.clauses.emplace_back(piece);
      }
    }
    if (out.clauses.size() >= clause_limit) {
      out.truncated = !blank(input.substr(pos));
      return out;
    }
  }
  return out;
}

double similarity(std::string_view a, std::string_view b) {
  std::vector<std::string> left, right;
  for (const auto word : detail::split_words(a)) left.push_back(detail::normalise_word(word));
  for (const auto word : detail::split_words(b)) right.push_back(detail::normalise_word(word));
  std::sort(left.begin(), left.end());
  left.erase(std::unique(left.begin(), left.end()), left.end());
  std::sort(right.begin(), right.end());
  right.erase(std::unique(right.begin(), right.end()), right.end());
  if (left.empty() || right.empty()) return 0;
  std::vector<std::string> common;
  std::set_intersection(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(common));
  return static_cast<double>(common.size()) / static_cast<double>(left.size() + right.size() - common.size());
}

}  // namespace doravek::comparison
