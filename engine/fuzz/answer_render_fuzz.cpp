// Model output is not trusted markup: any text, cut anywhere, must render without crashing, and
// the tree must serialise again. The first byte chooses streaming and whether sources are known.
#include <cstddef>
#include <cstdint>
#include <string>

#include "doravek/answer/render.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  doravek::answer::render_input input;
  input.streaming = data[0] & 1;
  if (data[0] & 2) input.sources = {{{"marker", "K1"}}, {{"marker", "K2"}, {"inPrompt", false}}};
  if (data[0] & 4) input.citations = {{{"decisionId", "d1"}}, {{"decisionId", "d2"}, {"section", "K5"}}};
  input.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto tree = doravek::answer::render_answer(input);
  (void)tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
