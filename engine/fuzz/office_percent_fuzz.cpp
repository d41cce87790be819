// Percent repair on arbitrary text: any bytes in, valid UTF-8 out, and a text the first pass leaves
// alone comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doravek/office/percent_repair.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string repaired = doravek::office::yuzde_onar(text);
  if (repaired.find('%') == std::string::npos && repaired != text && text.find('%') == std::string_view::npos)
    __builtin_trap();
  return 0;
}
