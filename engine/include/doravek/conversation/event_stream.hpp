#pragma once
// Reader of the streaming server functions' bodies: blocks separated by a blank line, each with
// `data:` lines holding one JSON event. Bytes arrive in arbitrary chunks; a multi-byte letter or a
// line break may be split between two of them.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::conversation {

class event_stream_reader {
 public:
  // A block that grows past this many bytes without a blank line is dropped up to its end, so a
  // hostile or broken server cannot make the reader hold an unbounded buffer.
  static constexpr std::size_t max_block_bytes = 16u << 20;
  // JSON nested deeper than this is not an event of ours; refusing it keeps every later step
  // (which walks the tree recursively) on a bounded stack.
  static constexpr int max_json_depth = 64;

  // Feeds the next chunk of the body; returns the events completed by it, in order.
  std::vector<nlohmann::json> push(std::string_view bytes);
  // The body ended: a partial block left over is dropped, the reader starts afresh.
  void finish();

 private:
  void append_decoded(std::string_view bytes);
  void append_char(char32_t c);
  void emit_block(std::string_view block, std::vector<nlohmann::json>& out) const;

  std::string m_undecoded;  // the start of a UTF-8 sequence whose remaining bytes are still to come
  std::string m_buffer;     // decoded text, line ends normalised to a line feed
  std::size_t m_scan = 0;   // position in m_buffer from which a blank line may still be found
  bool m_after_cr = false;  // the last character was a carriage return (a following LF is its pair)
  bool m_discarding = false;
  bool m_started = false;   // a byte-order mark is dropped only at the very start, as TextDecoder does
};

// One block's event: the `data:` lines joined by a line feed and parsed; nothing for a block
// without data lines, with JSON that does not parse or is not an object.
bool parse_event_block(std::string_view block, nlohmann::json& event);

}  // namespace doravek::conversation
