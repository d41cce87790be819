#pragma once
// Plain text of a Word 97-2003 document (.doc), read through the piece table of its main text.
#include <cstddef>
#include <string>
#include <string_view>

#include "doravek/result.hpp"

namespace doravek::office {

// Reading stops after the piece in which the text passes this many characters (UTF-16 units).
inline constexpr std::size_t word_text_limit = 5'000'000;
// A piece claiming more characters than this is skipped.
inline constexpr long long word_piece_limit = 50'000'000;

// UTF-8 text, or one of "Word belgesi okunamadı.", "Word 97-2003 belgesi değil.",
// "Parola korumalı Word belgesi.".
result<std::string> doc_metni(std::string_view bytes);

// The clean-up applied to the gathered text (field codes, cell marks, line breaks), on UTF-16 as
// the characters came out of the pieces.
std::u16string clean_word_text(std::u16string_view text);

}  // namespace doravek::office
