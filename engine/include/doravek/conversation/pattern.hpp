#pragma once
// A small backtracking matcher for the handful of fixed patterns the conversation rules use
// (follow-up requests, leftover placeholders). It understands exactly what those patterns need:
// literals, `.`, classes with ranges, `\s`, `\d`, `\p{L}`, `\b`, `^`, `$`, groups `( )` and `(?: )`,
// negative look-ahead `(?! )`, alternation and the quantifiers `?`, `*`, `+`, `{m}`, `{m,n}`.
// Matching works on code points, so Turkish letters are single characters; with `ignore_case` both
// sides are compared in Turkish lower case with the dotted and dotless i taken as one letter.
// Patterns are written by us; the matched texts are the user's and are bounded by the callers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::conversation {

class pattern {
 public:
  enum class case_mode { exact, ignore_case };
  explicit pattern(std::string_view source, case_mode mode = case_mode::exact);
  ~pattern();
  pattern(pattern&&) noexcept;
  pattern& operator=(pattern&&) noexcept;

  // Whether the pattern matches anywhere in `utf8`.
  bool search(std::string_view utf8) const;

  struct node;
  using sequence = std::vector<node>;

 private:
  std::unique_ptr<std::vector<sequence>> m_alternatives;
  case_mode m_mode;
};

}  // namespace doravek::conversation
