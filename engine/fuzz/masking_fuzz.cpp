// Masks and restores arbitrary bytes. Nothing may crash; no placeholder made here may survive
// restoring; and where each value was replaced once (one value key written two ways, "0532 …" and
// "532 …", restores to its first spelling) and no case ending was glued behind a placeholder
// (restoring writes it with an apostrophe), restoring gives the text back up to folding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doravek/masking/masking.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input =
      doravek::text::sanitize_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  // With the parties' names set, a surname alone restores to the full name: crashes only.
  doravek::masking::masker with_names;
  with_names.set_names("Ahmet Yılmaz", "Kuzey İnşaat Ltd");
  (void)with_names.restore(with_names.mask(input).text);

  doravek::masking::masker m;
  const auto masked = m.mask(input);
  const std::string restored = m.restore(masked.text);

  // The restorer alone, on the raw input (models write anything).
  (void)m.restore(input);
  doravek::masking::stream_restorer stream(m);
  for (std::size_t at = 0; at < input.size(); at += 7)
    (void)stream.feed({{"type", "text"}, {"delta", doravek::text::sanitize_utf8(input.substr(at, 7))}});
  (void)stream.feed({{"type", "done"}});

  const bool placeholder_like = input.find('[') != std::string::npos || input.find('_') != std::string::npos;
  // A letter or apostrophe right after a placeholder is read back as a case ending. Letters of any
  // script count (also those without case, which text::is_letter leaves out), so anything past
  // ASCII is taken for one.
  bool ending_glued = false;
  const std::u32string out = doravek::text::decode_utf8(masked.text);
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == U']' && (out[i + 1] == U'\'' || out[i + 1] >= 0x80 || doravek::text::is_letter(out[i + 1])))
      ending_glued = true;
  if (placeholder_like) return 0;
  for (const auto& e : m.entries())
    if (restored.find(e.placeholder) != std::string::npos) std::abort();
  const bool each_once = static_cast<std::size_t>(masked.count) == m.entries().size();
  if (each_once && !ending_glued && doravek::text::fold(restored) != doravek::text::fold(input)) std::abort();
  return 0;
}
