/*
 * Implements pattern, a small backtracking regular-expression engine over UTF-32 code points. The
 * parser turns the source into alternatives, each a sequence of nodes such as literals, classes,
 * anchors, groups and negative lookahead, with greedy quantifiers. Malformed source throws
 * logic_error from the constructor. search decodes the subject, folds it when case is ignored (the
 * parser folds its literals the same way) and tries the matcher from each start position. The
 * matcher passes a continuation through each node, so a failure further on backtracks into earlier
 * choices.
 */
#include "doravek/conversation/pattern.hpp"

#include <climits>
#include <functional>
#include <stdexcept>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::conversation {

// Which fields matter depends on the type: ch for literal, ranges and the flags for char_class,
// alternatives for group and not_ahead. min and max apply to any quantified node.
struct pattern::node {
  enum class kind { literal, char_class, any, line_start, line_end, word_boundary, group, not_ahead };
  kind type = kind::literal;
  char32_t ch = 0;
  // character class
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool letters = false, spaces = false, digits = false, negated = false;
  std::vector<sequence> alternatives;
  int min = 1, max = 1;
};

namespace {

using node = pattern::node;
using sequence = pattern::sequence;
using continuation = std::function<bool(std::size_t)>;

char32_t fold_case(char32_t c) {
  const char32_t lower = text::lower_tr(c);
  // After lowercasing, dotless ı is folded to i as well, so the two compare equal.
  return lower == U'ı' ? U'i' : lower;
}

bool is_word(char32_t c) { return text::is_letter(c) || text::is_digit(c) || c == U'_'; }

class parser {
 public:
  parser(std::u32string source, bool fold) : m_src(std::move(source)), m_fold(fold) {}

  std::vector<sequence> parse() {
    auto alternatives = alternation();
    // alternation stops at the first unmatched ), so any input left over means a closer without an
    // opener.
    if (m_pos != m_src.size()) throw std::logic_error("pattern: unbalanced parenthesis");
    return alternatives;
  }

 private:
  bool at_end() const { return m_pos >= m_src.size(); }
  char32_t peek() const { return at_end() ? 0 : m_src[m_pos]; }
  char32_t take() {
    if (at_end()) throw std::logic_error("pattern: unexpected end");
    return m_src[m_pos++];
  }
  bool accept(std::u32string_view token) {
    if (m_src.compare(m_pos, token.size(), token) != 0) return false;
    m_pos += token.size();
    return true;
  }
  char32_t literal(char32_t c) const { return m_fold ? fold_case(c) : c; }

  std::vector<sequence> alternation() {
    std::vector<sequence> alternatives{sequence{}};
    while (!at_end() && peek() != U')') {
      if (accept(U"|")) {
        alternatives.emplace_back();
        continue;
      }
      node atom_node = atom();
      quantifier(atom_node);
      alternatives.back().push_back(std::move(atom_node));
    }
    return alternatives;
  }

  // Reads one or more decimal digits; at least one digit is required.
  int number() {
    int value = 0;
    bool any = false;
    while (text::is_digit(peek())) value = value * 10 + static_cast<int>(take() - U'0'), any = true;
    if (!any) throw std::logic_error("pattern: number expected");
    return value;
  }

  void quantifier(node& n) {
    if (accept(U"?")) n.min = 0, n.max = 1;
    else if (accept(U"*")) n.min = 0, n.max = INT_MAX;
    else if (accept(U"+")) n.min = 1, n.max = INT_MAX;
    else if (accept(U"{")) {
      n.min = n.max = number();
      // {n} means exactly n, {n,} has no upper bound, and {n,m} means n to m.
      if (accept(U",")) n.max = peek() == U'}' ? INT_MAX : number();
      if (!accept(U"}")) throw std::logic_error("pattern: bad quantifier");
    }
  }

  // One escape inside or outside a class; returns false when it was a literal character.
  bool class_escape(node& n, char32_t& literal_out) {
    const char32_t c = take();
    if (c == U's') return n.spaces = true;
    if (c == U'd') return n.digits = true;
    if (c == U'p') {
      if (!accept(U"{L}")) throw std::logic_error("pattern: only \\p{L} is known");
      return n.letters = true;
    }
    // Any other escaped character, such as \. or \[, stands for itself.
    literal_out = c;
    return false;
  }

  node atom() {
    node n;
    const char32_t c = take();
    switch (c) {
      case U'(': {
        // (?! makes a lookahead, while (?: and a plain ( make the same non-capturing group.
        n.type = accept(U"?!") ? node::kind::not_ahead : node::kind::group;
        if (n.type == node::kind::group) accept(U"?:");
        n.alternatives = alternation();
        if (!accept(U")")) throw std::logic_error("pattern: missing )");
        return n;
      }
      case U'[': return char_class();
      case U'.': n.type = node::kind::any; return n;
      case U'^': n.type = node::kind::line_start; return n;
      case U'$': n.type = node::kind::line_end; return n;
      case U'\\': {
        if (accept(U"b")) {
          n.type = node::kind::word_boundary;
          return n;
        }
        char32_t escaped = 0;
        n.type = node::kind::char_class;
        if (class_escape(n, escaped)) return n;
        // An escaped literal is reset to a plain literal node and folded like any other literal.
        n = node{};
        n.ch = literal(escaped);
        return n;
      }
      default: n.ch = literal(c); return n;
    }
  }

  node char_class() {
    node n;
    n.type = node::kind::char_class;
    n.negated = accept(U"^");
    while (!accept(U"]")) {
      char32_t first = take();
      if (first == U'\\' && class_escape(n, first)) continue;
      char32_t last = first;
      // A - just before ] is a literal, not the start of a range.
      if (peek() == U'-' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] != U']') {
        ++m_pos;
        last = take();
      }
      // Only single characters are folded; ranges are kept as written and compared against the
      // folded subject.
      if (m_fold && first == last) first = last = fold_case(first);
      n.ranges.emplace_back(first, last);
    }
    return n;
  }

  std::u32string m_src;
  std::size_t m_pos = 0;
  bool m_fold;
};

class matcher {
 public:
  explicit matcher(const std::u32string& subject) : m_text(subject) {}

  // Tries each alternative in order; the first one whose remainder, including k, succeeds wins.
  bool alternatives(const std::vector<sequence>& alts, std::size_t pos, const continuation& k) const {
    for (const auto& seq : alts)
      if (sequence_at(seq, 0, pos, k)) return true;
    return false;
  }

 private:
  bool sequence_at(const sequence& seq, std::size_t index, std::size_t pos, const continuation& k) const {
    // Past the last node the sequence is complete, and the caller's continuation decides.
    if (index == seq.size()) return k(pos);
    return repeat(seq[index], 0, pos, [&](std::size_t next) { return sequence_at(seq, index + 1, next, k); });
  }

  // Greedy repetition with backtracking; an iteration that consumes nothing ends the loop.
  bool repeat(const node& n, int count, std::size_t pos, const continuation& k) const {
    if (count < n.max) {
      const bool matched = once(n, pos, [&](std::size_t next) {
        // Once the minimum is met, an iteration that consumed nothing is refused, which stops x*
        // from looping on an empty match.
        if (next == pos && count >= n.min) return false;
        return repeat(n, count + 1, next, k);
      });
      if (matched) return true;
    }
    // Fewer repetitions are tried only after more have failed, which makes repetition greedy.
    return count >= n.min && k(pos);
  }

  bool in_class(const node& n, char32_t c) const {
    bool hit = (n.letters && text::is_letter(c)) || (n.spaces && text::is_space(c)) ||
               (n.digits && text::is_digit(c));
    for (const auto& [first, last] : n.ranges) hit = hit || (c >= first && c <= last);
    // Negation flips the final result, so [^\p{L}] matches any non-letter.
    return hit != n.negated;
  }

  bool once(const node& n, std::size_t pos, const continuation& k) const {
    const bool has_char = pos < m_text.size();
    switch (n.type) {
      case node::kind::literal: return has_char && m_text[pos] == n.ch && k(pos + 1);
      case node::kind::char_class: return has_char && in_class(n, m_text[pos]) && k(pos + 1);
      case node::kind::any: return has_char && m_text[pos] != U'\n' && k(pos + 1);
      // ^ and $ anchor to the whole subject, not to single lines, even though . stops at a line
      // feed.
      case node::kind::line_start: return pos == 0 && k(pos);
      case node::kind::line_end: return pos == m_text.size() && k(pos);
      case node::kind::word_boundary: {
        const bool before = pos > 0 && is_word(m_text[pos - 1]);
        const bool after = has_char && is_word(m_text[pos]);
        return before != after && k(pos);
      }
      case node::kind::group: return alternatives(n.alternatives, pos, k);
      case node::kind::not_ahead:
        // The lookahead consumes nothing: its body is tried with an always-true continuation, and
        // k continues from the same position.
        return !alternatives(n.alternatives, pos, [](std::size_t) { return true; }) && k(pos);
    }
    return false;
  }

  // Holds a reference, so the subject must outlive the matcher, as it does inside search.
  const std::u32string& m_text;
};

}  // namespace

pattern::pattern(std::string_view source, case_mode mode)
    : m_alternatives(std::make_unique<std::vector<sequence>>(
          parser(text::decode_utf8(source), mode == case_mode::ignore_case).parse())),
      m_mode(mode) {}

pattern::~pattern() = default;
pattern::pattern(pattern&&) noexcept = default;
pattern& pattern::operator=(pattern&&) noexcept = default;

bool pattern::search(std::string_view utf8) const {
  std::u32string subject = text::decode_utf8(utf8);
  if (m_mode == case_mode::ignore_case)
    for (char32_t& c : subject) c = fold_case(c);
  const matcher m(subject);
  // Start positions run up to and including the end, so a pattern that can match empty text also
  // matches an empty subject.
  for (std::size_t start = 0; start <= subject.size(); ++start)
    if (m.alternatives(*m_alternatives, start, [](std::size_t) { return true; })) return true;
  return false;
}

}  // namespace doravek::conversation
