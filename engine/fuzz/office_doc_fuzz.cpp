// Word 97-2003 reader on arbitrary bytes: the compound-file container, the piece table and the
// clean-up must answer with text or a Turkish message, never crash, hang or read out of bounds.
// An input starting with 'W' is taken as a "WordDocument" stream and a table stream separated by
// "\n@@\n" and wrapped into a well-formed compound file first, so that the fuzzer spends its time in
// the piece table rather than in the container; anything else is read as a file. Seed the corpus
// with .doc files (the office tests make some with LibreOffice) and such pairs of streams.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/office/test_files.hpp"
#include "doravek/office/legacy_word.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string file;
  if (input.starts_with('W')) {
    input.remove_prefix(1);
    const std::size_t cut = input.find("\n@@\n");
    const std::string document(input.substr(0, cut));
    const std::string table(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 4));
    const bool one_table = document.size() > 11 && (static_cast<unsigned char>(document[11]) & 0x02);
    file = doravek::office::testing::write_compound({{"WordDocument", document}, {one_table ? "1Table" : "0Table", table}}).bytes;
  } else {
    file.assign(input);
  }
  const auto text = doravek::office::doc_metni(file);
  if (!text && text.error().message.empty()) __builtin_trap();
  return 0;
}
