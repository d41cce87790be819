#pragma once
// Width and height of a picture read from its header alone, before a decoder allocates its pixels:
// PNG, JPEG, GIF, WebP and BMP. A picture that claims more than `max_image_pixels` is refused
// without being decoded, whatever the rest of the file holds.
#include <cstdint>
#include <optional>
#include <string_view>

namespace doravek::intake {

// 80 megapixels: as RGBA that is 320 MB, about as much as a page may take for one picture.
inline constexpr std::uint64_t max_image_pixels = 80'000'000;

struct image_size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// None when the header is not one of the formats above, is cut short, or gives a zero side.
std::optional<image_size> read_image_size(std::string_view bytes);

}  // namespace doravek::intake
