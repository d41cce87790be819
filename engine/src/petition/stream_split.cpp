/*
 * Splits a streamed reply into chat pieces and draft text pieces at two marker strings, even when
 * a marker arrives split across deltas. push appends each delta to a held buffer and cuts it at
 * every complete marker, switching section at each one. It then holds back any tail that could be
 * the start of a marker. emit drops line breaks at a section's start and defers trailing chat line
 * breaks. finish flushes whatever is still held and comes last.
 */
#include "doravek/petition/stream_split.hpp"

#include <algorithm>

namespace doravek::petition {
namespace {

// Length of the longest tail of `s` that is a proper beginning of a marker.
std::size_t partial_marker_tail(std::string_view s) {
  // n counts down from the longest possible proper prefix and stops above best, so only a longer
  // match replaces it.
  std::size_t best = 0;
  for (const std::string_view marker : {chat_marker, draft_marker})
    for (std::size_t n = std::min(s.size(), marker.size() - 1); n > best; --n)
      if (s.substr(s.size() - n) == marker.substr(0, n)) {
        best = n;
        break;
      }
  return best;
}

}  // namespace

void stream_splitter::emit(std::vector<stream_piece>& out, std::string_view piece) {
  // CR and LF right after a marker are dropped; a piece made only of breaks leaves the flag set,
  // so the next piece is trimmed too.
  if (m_at_section_start) {
    const std::size_t start = piece.find_first_not_of("\r\n");
    if (start == std::string_view::npos) return;
    piece.remove_prefix(start);
    m_at_section_start = false;
  }
  if (piece.empty()) return;
  if (m_section == stream_piece::chat) {
    // Line breaks before the petition's marker belong to neither part.
    const std::size_t end = piece.find_last_not_of("\r\n");
    if (end == std::string_view::npos) {
      m_chat_breaks.append(piece);
      return;
    }
    // Breaks withheld earlier are emitted only now that chat content follows them.
    std::string delta = std::move(m_chat_breaks);
    m_chat_breaks.clear();
    delta.append(piece.substr(0, end + 1));
    m_chat_breaks.assign(piece.substr(end + 1));
    out.push_back({stream_piece::chat, std::move(delta)});
    return;
  }
  m_drafted = true;
  // Consecutive draft text within one push call merges into a single piece.
  if (!out.empty() && out.back().kind == stream_piece::text) out.back().delta.append(piece);
  else out.push_back({stream_piece::text, std::string(piece)});
}

std::vector<stream_piece> stream_splitter::push(std::string_view delta) {
  std::vector<stream_piece> out;
  m_held.append(delta);
  for (;;) {
    std::size_t at = std::string::npos;
    std::string_view found;
    for (const std::string_view marker : {chat_marker, draft_marker}) {
      const std::size_t pos = m_held.find(marker);
      // The strict comparison keeps the earliest marker; on a tie chat_marker wins.
      if (pos < at) at = pos, found = marker;
    }
    if (at == std::string::npos) break;
    emit(out, std::string_view(m_held).substr(0, at));
    m_held.erase(0, at + found.size());
    m_section = found == draft_marker ? stream_piece::text : stream_piece::chat;
    m_at_section_start = true;
    // Chat line breaks still pending when a marker arrives are dropped.
    m_chat_breaks.clear();
  }
  // Example: if the held text ends with the first three bytes of a marker, those three bytes stay
  // in m_held until the next push or finish.
  const std::size_t keep = partial_marker_tail(m_held);
  emit(out, std::string_view(m_held).substr(0, m_held.size() - keep));
  m_held.erase(0, m_held.size() - keep);
  return out;
}

std::vector<stream_piece> stream_splitter::finish() {
  std::vector<stream_piece> out;
  // A held partial-marker tail is emitted as ordinary content, and pending chat breaks are
  // discarded.
  emit(out, m_held);
  m_held.clear();
  m_chat_breaks.clear();
  return out;
}

}  // namespace doravek::petition
