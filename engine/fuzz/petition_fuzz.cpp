// Hostile petition texts and model answers: the first byte picks a chunk size for the stream
// splitter, the whole input is also read as a petition. Nothing may crash; pieces are never empty
// and, joined, never hold more than what went in.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doravek/petition/docx_parts.hpp"
#include "doravek/petition/placeholders.hpp"
#include "doravek/petition/stream_split.hpp"
#include "doravek/petition/view_blocks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 23;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  namespace pet = doravek::petition;
  pet::stream_splitter splitter;
  std::size_t out = 0;
  auto take = [&](const std::vector<pet::stream_piece>& pieces) {
    for (const auto& p : pieces) {
      if (p.delta.empty()) __builtin_trap();
      out += p.delta.size();
    }
  };
  for (std::size_t pos = 0; pos < input.size(); pos += chunk) take(splitter.push(input.substr(pos, chunk)));
  take(splitter.finish());
  if (out > input.size()) __builtin_trap();
  for (const auto& p : pet::find_placeholders(input))
    if (p.end <= p.start) __builtin_trap();
  (void)pet::view_blocks(input);
  (void)pet::docx_parts(input, input.substr(0, 40));
  return 0;
}
