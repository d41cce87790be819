// Hostile stream bodies: the first byte picks a chunk size, the rest is the body. Every event that
// comes out must be an object and serialise again; nothing may crash or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doravek/conversation/event_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 17;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  doravek::conversation::event_stream_reader reader;
  for (std::size_t pos = 0; pos < body.size(); pos += chunk) {
    for (const auto& event : reader.push(body.substr(pos, chunk))) {
      if (!event.is_object()) __builtin_trap();
      (void)event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  reader.finish();
  return 0;
}
