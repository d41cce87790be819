/*
 * Extracts plain text from a Word 97-2003 binary document. doc_metni opens the compound file and
 * checks the WordDocument stream header. It then finds the piece table in the table stream that a
 * header flag names, and gathers each piece's characters at either one byte or two bytes per
 * character. The gathered UTF-16 text passes through clean_word_text, which strips field codes,
 * turns control marks into tabs and line breaks, shortens runs of blank lines and trims the ends,
 * before it is converted to UTF-8.
 */
#include "doravek/office/legacy_word.hpp"

#include "bytes.hpp"
#include "doravek/office/compound_file.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::office {
namespace {

// Field marks as they appear in the text: begin, separator (between instruction and displayed
// result) and end.
constexpr char16_t field_begin = 0x13, field_separator = 0x14, field_end = 0x15;
// Every fixed header read below must fall inside the stream; the last one is four bytes at offset
// 422, ending at 426.
constexpr std::size_t fib_minimum = 426;
// Header offsets of the piece table's start and byte length within the table stream.
constexpr std::size_t fib_clx_offset = 418, fib_clx_length = 422;

// One failure for every structural problem, so callers cannot tell which check failed.
unexpected unreadable() { return fail("office.doc_unreadable", "office", "Word belgesi okunamadı."); }

// Windows-1252 for 0x80-0x9F; zero marks the five bytes that code page leaves undefined.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Removes every run from a field-begin mark to `closing` with no field mark in between, in one
// left-to-right pass: nested fields are only partly undone, on purpose, so that the displayed
// result of the outer field survives.
std::u16string remove_fields(std::u16string_view s, char16_t closing) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != field_begin) {
      out += s[i++];
      continue;
    }
    // The run reaches the next field mark of any kind.
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != field_begin && s[j] != field_separator && s[j] != field_end) ++j;
    // Only a run ending at `closing` is dropped, with that mark. With closing = separator, begin
    // "PAGE" separator "3" end leaves "3" end.
    if (j < s.size() && s[j] == closing) {
      i = j + 1;
    } else {
      // Otherwise the begin mark and its text stay, and scanning resumes at the other mark so it
      // can start a run of its own.
      out.append(s.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

}  // namespace

std::u16string clean_word_text(std::u16string_view raw) {
  // Drops each field's instruction up to its separator, keeping the displayed result and its end
  // mark.
  std::u16string s = remove_fields(raw, field_separator);  // field instructions
  // The second pass drops fields that have no separator, such as begin instruction end.
  s = remove_fields(s, field_end);                         // fields without a displayed result
  std::u16string marks;
  marks.reserve(s.size());
  for (const char16_t c : s) {
    // Separators and end marks left over from the displayed results are dropped.
    if (c == field_separator || c == field_end) continue;
    if (c == 0x07) {
      marks += u'\t';  // end of a table cell or row
    } else if (c == u'\r' || c == 0x0B || c == 0x0C) {
      marks += u'\n';
    } else if (c <= 0x08 || (c >= 0x0E && c <= 0x1F)) {
      continue;
    } else {
      marks += c;
    }
  }
  // Blanks and tabs before a line break go (a cell's tab before its row's break among them), then
  // runs of three or more breaks shrink to two.
  std::u16string lines;
  lines.reserve(marks.size());
  for (const char16_t c : marks) {
    if (c == u'\n') {
      while (!lines.empty() && (lines.back() == u' ' || lines.back() == u'\t')) lines.pop_back();
      const std::size_t n = lines.size();
      // If the last two kept characters are already breaks, this one is skipped, so three breaks
      // become two.
      if (n >= 2 && lines[n - 1] == u'\n' && lines[n - 2] == u'\n') continue;
    }
    lines += c;
  }
  // Leading and trailing white space, as text::is_space judges it, is trimmed.
  std::size_t begin = 0, end = lines.size();
  while (begin < end && text::is_space(lines[begin])) ++begin;
  while (end > begin && text::is_space(lines[end - 1])) --end;
  return lines.substr(begin, end - begin);
}

result<std::string> doc_metni(std::string_view bytes) {
  auto file = compound_file::open(bytes);
  if (!file) return unreadable();
  auto word = file->stream("WordDocument");
  // Header reads up to offset 426 need the stream to be at least that long.
  if (!word || word->size() < fib_minimum) return unreadable();
  const std::string_view document = *word;
  if (read_u16(document, 0) != 0xA5EC) return fail("office.not_word97", "office", "Word 97-2003 belgesi değil.");
  const std::uint16_t flags = read_u16(document, 10);
  // This header bit marks a password-protected document, which is rejected rather than read as
  // garbage.
  if (flags & 0x0100) return fail("office.doc_encrypted", "office", "Parola korumalı Word belgesi.");
  // Another header bit chooses which of the two table streams holds the piece table.
  auto table_stream = file->stream(flags & 0x0200 ? "1Table" : "0Table");
  if (!table_stream) return unreadable();
  const std::string_view table = *table_stream;

  const std::uint32_t clx_start = read_u32(document, fib_clx_offset);
  const std::uint32_t clx_length = read_u32(document, fib_clx_length);
  // The declared range must lie inside the table stream; the subtraction form avoids overflow in
  // clx_start + clx_length.
  if (clx_length == 0 || clx_start > table.size() || table.size() - clx_start < clx_length) return unreadable();
  std::size_t at = clx_start;
  // Skips entries tagged 1, each being the tag, a two-byte size and that many bytes.
  while (at < table.size() && table[at] == 1) {
    if (table.size() - at < 3) return unreadable();
    at += 3 + read_u16(table, at + 1);
  }
  // The piece table must follow, tagged 2, with a four-byte length.
  if (at >= table.size() || table[at] != 2 || table.size() - at < 5) return unreadable();
  const std::uint32_t plc_length = read_u32(table, at + 1);
  // The piece table holds n+1 four-byte character positions and n eight-byte descriptors, so its
  // length is 12n+4. One piece gives 16; a length of 40 gives three pieces.
  if (plc_length < 16 || (plc_length - 4) % 12 != 0) return unreadable();
  const std::size_t pieces = (plc_length - 4) / 12;
  const std::size_t plc = at + 5;
  if (table.size() - plc < plc_length) return unreadable();
  // Descriptors start after the n+1 positions; each one's file offset is the four bytes at its
  // byte 2.
  const std::size_t descriptors = plc + 4 * (pieces + 1);

  std::u16string gathered;
  for (std::size_t i = 0; i < pieces; ++i) {
    const auto first = static_cast<std::int32_t>(read_u32(table, plc + 4 * i));
    const auto next = static_cast<std::int32_t>(read_u32(table, plc + 4 * (i + 1)));
    const long long count = static_cast<long long>(next) - first;
    // Empty, backwards or oversized pieces are skipped, not treated as errors.
    if (count <= 0 || count > word_piece_limit) continue;
    const std::uint32_t fc = read_u32(table, descriptors + 8 * i + 2);
    const auto length = static_cast<std::size_t>(count);
    if (fc & 0x40000000) {
      // With this bit set, the piece is stored at one byte per character, at half the value of the
      // low 30 bits.
      const std::size_t offset = (fc & 0x3FFFFFFF) / 2;
      if (offset > document.size() || document.size() - offset < length) return unreadable();
      for (std::size_t k = 0; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(document[offset + k]);
        // Bytes outside 0x80-0x9F keep their own code point; bytes inside it go through
        // cp1252_high, and zero entries are dropped.
        if (byte < 0x80 || byte > 0x9F) {
          gathered += static_cast<char16_t>(byte);
        } else if (const char16_t mapped = cp1252_high[byte - 0x80]) {
          gathered += mapped;
        }
      }
    } else {
      const std::size_t offset = fc;
      // Two bytes per character; dividing the remaining size avoids overflow in 2 * length.
      if (offset > document.size() || (document.size() - offset) / 2 < length) return unreadable();
      for (std::size_t k = 0; k < length; ++k) gathered += static_cast<char16_t>(read_u16(document, offset + 2 * k));
    }
    // Stops once over the limit, so the text can exceed it by at most the last piece.
    if (gathered.size() > word_text_limit) break;
  }
  return text::utf16_to_utf8(clean_word_text(gathered));
}

}  // namespace doravek::office
