/*
 * Turns a byte stream of server-sent events into JSON objects. push decodes each chunk as UTF-8
 * and holds back a trailing incomplete sequence until the next chunk. It also turns CR and CRLF
 * into LF and drops a leading byte-order mark. It then cuts the buffer at each blank line and
 * parses the data: lines of each block. The leftover bytes, buffer tail, scan position, CR flag
 * and discard flag carry over between pushes, and finish resets all of them.
 */
#include "doravek/conversation/event_stream.hpp"

#include "doravek/text/utf.hpp"

namespace doravek::conversation {
namespace {

// Length of the sequence a lead byte opens, and the allowed range of its second byte (the same
// table as the decoder's, so a held-back prefix is exactly one the decoder would accept).
struct lead_info {
  std::size_t length;
  unsigned char low, high;
};

lead_info lead(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  // E0 and ED narrow the second byte to rule out overlong forms and surrogates; F0 and F4 keep
  // four-byte sequences inside the Unicode range.
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  // Any other byte, ASCII or invalid, counts as a one-byte unit, so it is never held back.
  return {1, 0, 0};
}

// Whether bytes[pos..] is a valid but unfinished sequence, i.e. the next chunk may complete it.
bool unfinished_sequence(std::string_view bytes, std::size_t pos) {
  const lead_info info = lead(static_cast<unsigned char>(bytes[pos]));
  // Nothing is held back when the lead opens no multibyte sequence or the whole sequence already
  // fits. E.g. E2 82 at the very end is two of three bytes, and it is held back because 82 lies in
  // E2's range.
  if (info.length < 2 || pos + info.length <= bytes.size()) return false;
  for (std::size_t i = pos + 1; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool ok = i == pos + 1 ? (byte >= info.low && byte <= info.high) : (byte & 0xC0) == 0x80;
    if (!ok) return false;
  }
  return true;
}

// Gives the deepest bracket nesting outside string literals. It is checked before parsing, so
// over-deep data is rejected without the parser recursing into it. A stray closer only lowers the
// running depth.
int nesting_depth(std::string_view json_text) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : json_text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

// Joins the data: lines of one block with line feeds and skips every other field. All blanks after
// the colon are dropped, not just one. Returns false and leaves event untouched when there is no
// data line, the nesting is too deep, or the text is not a JSON object.
bool parse_event_block(std::string_view block, nlohmann::json& event) {
  std::string data;
  bool any = false;
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 1);
    if (!line.starts_with("data:")) continue;
    line.remove_prefix(5);
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (any) data += '\n';
    data += line;
    any = true;
  }
  if (!any || nesting_depth(data) > event_stream_reader::max_json_depth) return false;
  // This is the non-throwing parse: a failure gives a discarded value, which is not an object.
  nlohmann::json parsed = nlohmann::json::parse(data, nullptr, false);
  if (!parsed.is_object()) return false;
  event = std::move(parsed);
  return true;
}

void event_stream_reader::append_char(char32_t c) {
  // Carriage returns end lines as well: CRLF and a lone CR both become one line feed.
  if (m_after_cr) {
    m_after_cr = false;
    // The LF of a CRLF pair was already written for its CR, so it is dropped here.
    if (c == U'\n') return;
  }
  if (c == U'\r') {
    m_after_cr = true;
    c = U'\n';
  }
  text::append_utf8(m_buffer, c);
}

void event_stream_reader::append_decoded(std::string_view chunk) {
  std::string joined;
  std::string_view bytes = chunk;
  if (!m_undecoded.empty()) {
    joined = std::move(m_undecoded) + std::string(chunk);
    m_undecoded.clear();
    bytes = joined;
  }
  for (std::size_t pos = 0; pos < bytes.size();) {
    // Only a tail at the very end can be unfinished, because the sequence has to run past the end
    // of bytes.
    if (unfinished_sequence(bytes, pos)) {
      m_undecoded.assign(bytes.substr(pos));
      break;
    }
    const char32_t c = text::next_code_point(bytes, pos);
    if (!m_started) {
      m_started = true;
      // A BOM is dropped only when it is the first code point of the whole stream.
      if (c == 0xFEFF) continue;
    }
    append_char(c);
  }
}

std::vector<nlohmann::json> event_stream_reader::push(std::string_view bytes) {
  std::vector<nlohmann::json> events;
  append_decoded(bytes);
  std::size_t start = 0;
  for (;;) {
    // The search resumes at m_scan, so text already searched in an earlier push is not searched
    // again.
    const std::size_t blank = m_buffer.find("\n\n", std::max(start, m_scan));
    if (blank == std::string::npos) break;
    nlohmann::json event;
    // The first block completed after an overflow is the tail of the oversized block, so it is
    // skipped.
    if (!m_discarding && parse_event_block(std::string_view(m_buffer).substr(start, blank - start), event))
      events.push_back(std::move(event));
    m_discarding = false;
    start = m_scan = blank + 2;
  }
  // Only the unfinished block stays buffered.
  m_buffer.erase(0, start);
  // The next search starts one character back: the blank line may straddle two chunks.
  m_scan = m_buffer.empty() ? 0 : m_buffer.size() - 1;
  // An unfinished block over the limit is cut to its last character, which may be the first LF of
  // a blank line. Everything up to the next blank line is then discarded.
  if (m_buffer.size() > max_block_bytes) {
    m_buffer.erase(0, m_buffer.size() - 1);
    m_scan = 0;
    m_discarding = true;
  }
  return events;
}

void event_stream_reader::finish() { *this = event_stream_reader{}; }

}  // namespace doravek::conversation
