#include "doravek/intake/image_size.hpp"

#include <gtest/gtest.h>

#include <string>

namespace doravek::intake {
namespace {

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string le16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string le32(std::uint32_t v) { return le16(v) + le16(v >> 16); }

std::string png(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\0\0\0", 5);
}

// SOI, an APP0 segment, a quantisation table, then the baseline frame header.
std::string jpeg(std::uint32_t w, std::uint32_t h, char frame = '\xC0') {
  return std::string("\xFF\xD8", 2) + "\xFF\xE0" + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) +
         "\xFF\xDB" + be16(4) + std::string("\0\0", 2) + "\xFF" + frame + be16(17) + "\x08" + be16(h) + be16(w) +
         "\x03";
}

std::string bmp(std::int32_t w, std::int32_t h) {
  return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(static_cast<std::uint32_t>(w)) +
         le32(static_cast<std::uint32_t>(h)) + le16(1) + le16(24);
}

TEST(ImageSize, ReadsEachFormatsHeader) {
  struct size_case {
    const char* what;
    std::string bytes;
    std::uint32_t width, height;
  } const cases[] = {
      {"png", png(60000, 60000), 60000, 60000},
      {"jpeg baseline", jpeg(4032, 3024), 4032, 3024},
      {"jpeg progressive", jpeg(65000, 65000, '\xC2'), 65000, 65000},
      {"gif", "GIF89a" + le16(640) + le16(480) + std::string(3, '\0'), 640, 480},
      {"bmp bottom-up", bmp(1200, 800), 1200, 800},
      {"bmp top-down", bmp(1200, -800), 1200, 800},
      {"webp lossy", "RIFF" + le32(0) + "WEBPVP8 " + le32(0) + std::string("\x9d\x01\x2a\x9d\x01\x2a", 6) + le16(1920) + le16(1080), 1920, 1080},
      {"webp extended", "RIFF" + le32(0) + "WEBPVP8X" + le32(10) + le32(0) + std::string("\x3f\x9c\0\x3f\x9c\0", 6) + "xx", 40000, 40000},
  };
  for (const auto& c : cases) {
    const auto size = read_image_size(c.bytes);
    ASSERT_TRUE(size) << c.what;
    EXPECT_EQ(size->width, c.width) << c.what;
    EXPECT_EQ(size->height, c.height) << c.what;
  }
  EXPECT_GT(read_image_size(png(60000, 60000))->pixels(), max_image_pixels);
  EXPECT_LE(read_image_size(jpeg(8000, 6000))->pixels(), max_image_pixels);
}

TEST(ImageSize, RefusesCutOrEmptyHeaders) {
  const std::string whole_jpeg = jpeg(100, 100);
  const std::string cases[] = {
      "",
      "not a picture",
      png(60000, 60000).substr(0, 20),          // cut inside IHDR
      png(0, 100),                               // zero side
      whole_jpeg.substr(0, whole_jpeg.size() - 6),  // cut inside the frame header
      std::string("\xFF\xD8\xFF\xDA", 4) + be16(8),  // scan before any frame header
      std::string("\xFF\xD8\xFF\xE0", 4) + be16(0),  // impossible segment length
      "GIF89a" + le16(0) + le16(10),
      bmp(-5, 10),
      "RIFF" + le32(0) + "WEBPVP8Z" + std::string(20, '\0'),
  };
  for (const auto& bytes : cases) EXPECT_FALSE(read_image_size(bytes)) << bytes.size();
}

}  // namespace
}  // namespace doravek::intake
