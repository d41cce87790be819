// Picture header reader on arbitrary bytes: never reads past the input, never reports a zero side.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doravek/intake/image_size.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto found = doravek::intake::read_image_size(std::string_view(reinterpret_cast<const char*>(data), size));
  if (found && (!found->width || !found->height)) std::abort();
  return 0;
}
