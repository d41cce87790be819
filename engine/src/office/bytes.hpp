#pragma once
// Little-endian reads for the binary readers of this area. Callers check the range first; a read
// past the end yields zero bytes rather than touching memory outside the view.
#include <cstdint>
#include <string_view>

namespace doravek::office {

inline std::uint64_t read_le(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t at = offset + i;
    if (at < offset || at >= bytes.size()) break;
    value |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * i);
  }
  return value;
}

inline std::uint16_t read_u16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(read_le(bytes, offset, 2));
}
inline std::uint32_t read_u32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(read_le(bytes, offset, 4));
}
inline std::uint64_t read_u64(std::string_view bytes, std::size_t offset) { return read_le(bytes, offset, 8); }

}  // namespace doravek::office
