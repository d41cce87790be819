#pragma once
// The one step every reader's raw text goes through, and the per-document cut. Lengths are UTF-16
// code units, as the interface's strings count them.
#include <cstddef>
#include <string>
#include <string_view>

namespace doravek::intake {

inline constexpr std::size_t document_text_limit = 600'000;

struct cut_text {
  std::string text;
  bool truncated = false;
};

// Bytes of a plain-text file: a leading byte-order mark is dropped and malformed sequences become
// U+FFFD, as the browser's TextDecoder does.
std::string decode_text_file(std::string_view bytes);

// White space at line ends goes (a CR LF pair leaves its LF), runs of three or more line feeds
// become two, and the whole is trimmed.
std::string normalise(std::string_view raw);

// normalise(), then cut to `limit` units. A cut that would split a surrogate pair stops before it.
cut_text normalise_and_cut(std::string_view raw, std::size_t limit = document_text_limit);

// The first `units` UTF-16 units of `text` (never half a pair).
std::string utf16_prefix(std::string_view text, std::size_t units);

bool is_blank(std::string_view text);

}  // namespace doravek::intake
