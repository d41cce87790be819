#pragma once
// The drafting model writes its answer in two parts, each opened by a marker line: what it says to
// the lawyer, then the petition. This splitter turns the model's deltas, cut anywhere, into the
// workspace's "chat" and "text" pieces. A marker cut across deltas is held back until it is whole.
#include <string>
#include <string_view>
#include <vector>

namespace doravek::petition {

inline constexpr std::string_view chat_marker = "<<<ASISTAN>>>";
inline constexpr std::string_view draft_marker = "<<<DILEKCE>>>";

struct stream_piece {
  enum kind_t { chat, text } kind;
  std::string delta;
};

class stream_splitter {
 public:
  // The pieces this delta completes, in order.
  std::vector<stream_piece> push(std::string_view delta);
  // The model finished: whatever was held back (a partial marker is plain text after all).
  std::vector<stream_piece> finish();

  // Whether any petition text came.
  bool drafted() const { return m_drafted; }

 private:
  void emit(std::vector<stream_piece>& out, std::string_view piece);

  std::string m_held;
  stream_piece::kind_t m_section = stream_piece::chat;
  bool m_at_section_start = true;  // the line break after a marker and leading blank lines are dropped
  std::string m_chat_breaks;       // line breaks at the end of the assistant's part, sent only when more follows
  bool m_drafted = false;
};

}  // namespace doravek::petition
