#include "doravek/host/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace doravek::host {

const embedded_asset* asset_table::find(std::string_view path) const {
  auto it = std::lower_bound(assets.begin(), assets.end(), path,
                             [](const embedded_asset& a, std::string_view p) { return a.path < p; });
  return it != assets.end() && it->path == path ? &*it : nullptr;
}

result<std::string> decompress(const embedded_asset& asset, std::size_t cap) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return fail("assets.no_memory", "ui-server", "Bellek yetersiz.");
  std::string out;
  out.resize(std::min<std::size_t>(cap, std::max<std::size_t>(asset.brotli.size() * 4, 4096)));
  const uint8_t* next_in = asset.brotli.data();
  size_t avail_in = asset.brotli.size();
  size_t written = 0;
  for (;;) {
    uint8_t* next_out = reinterpret_cast<uint8_t*>(out.data()) + written;
    size_t avail_out = out.size() - written;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    written = out.size() - avail_out;
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      out.resize(written);
      return out;
    }
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      if (out.size() >= cap) return fail("assets.too_large", "ui-server", "Dosya çok büyük.");
      out.resize(std::min(cap, out.size() * 2));
      continue;
    }
    return fail("assets.corrupt", "ui-server", "Gömülü dosya bozuk.");
  }
}

std::optional<std::string> decompress_prefix(const embedded_asset& asset, std::size_t length) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out(length, '\0');
  const uint8_t* next_in = asset.brotli.data();
  size_t avail_in = asset.brotli.size();
  uint8_t* next_out = reinterpret_cast<uint8_t*>(out.data());
  size_t avail_out = out.size();
  // The whole stream is at hand, so one call either fills the prefix or reaches the stream's end.
  BrotliDecoderResult r =
      BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
  if (r == BROTLI_DECODER_RESULT_ERROR || r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::nullopt;
  out.resize(length - avail_out);
  return out;
}

}  // namespace doravek::host
