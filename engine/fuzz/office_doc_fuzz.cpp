// Word 97-2003 reader on arbitrary bytes: the compound-file container, the piece table and the
// clean-up must answer with text or a Turkish message, never crash, hang or read out of bounds.
// Seed the corpus with .doc files (the office tests make some with LibreOffice).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doravek/office/legacy_word.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto text = doravek::office::doc_metni(bytes);
  if (!text && text.error().message.empty()) __builtin_trap();
  return 0;
}
