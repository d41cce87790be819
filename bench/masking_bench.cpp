// Masking speed on petition-like text: a 600,000-character document (the per-document limit) and a
// 4,000-character conversation turn. The reference, measured in the same run, is the cheapest full
// pass the masker cannot avoid: decoding the UTF-8 text and encoding it again.
#include <benchmark/benchmark.h>

#include <string>

#include "doravek/masking/masking.hpp"
#include "doravek/text/utf.hpp"

namespace {

const char* const first[] = {"Ahmet", "Ayşe", "Mehmet", "Zeynep", "Mustafa", "Elif", "Hüseyin", "Fatma"};
const char* const last[] = {"Yılmaz", "KAYA", "Demir", "ŞAHİN", "Çelik", "Öztürk", "Arslan", "Doğan"};

// One numbered paragraph of a petition with a party, numbers, an address and plain prose.
std::string paragraph(int i) {
  const std::string name = std::string(first[i % 8]) + " " + last[(i / 8) % 8];
  const std::string n = std::to_string(100000 + i * 7);
  return std::to_string(i) + "- Davalı " + name + " ile müvekkil arasında " + std::to_string(2000 + i % 24) +
         "/" + std::to_string(i % 900 + 1) +
         " Esas sayılı dosyada görülen kira ilişkisi nedeniyle, davalının 0532 " + n.substr(0, 3) + " " +
         n.substr(3, 2) + " " + n.substr(4, 2) +
         " numaralı telefonuna ihtarname gönderilmiş, ancak kira bedeli ödenmemiştir. Davalı " + name +
         "'ın adresi Atatürk Mah. Cumhuriyet Cad. No:" + std::to_string(i % 90 + 1) +
         " D:3 Kadıköy/İSTANBUL olup, tebligat usulüne uygun yapılmıştır. Yargıtay 3. HD'nin yerleşik "
         "içtihatları da bu yöndedir ve mahkemenizce de kabul görmesi gerekmektedir. Taraflar arasındaki "
         "sözleşmenin 5. maddesi uyarınca kira bedeli her ayın ilk haftasında ödenecekti.\n";
}

std::string petition(std::size_t utf16_units) {
  std::string text = "İSTANBUL ANADOLU 5. ASLİYE HUKUK MAHKEMESİ'NE\n\nAÇIKLAMALAR:\n";
  std::size_t units = doravek::text::utf16_length(text);
  for (int i = 1; units < utf16_units; ++i) {
    const std::string next = paragraph(i);
    units += doravek::text::utf16_length(next);
    text += next;
  }
  return doravek::text::utf16_slice(text, 0, static_cast<long long>(utf16_units));
}

void mask(benchmark::State& state) {
  const std::string text = petition(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    doravek::masking::masker m;  // a fresh mapping each time: every name is detected anew
    benchmark::DoNotOptimize(m.mask(text));
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

// As a conversation masks its turns: one masker for the session, whose mapping already holds the
// text's names from the turns before.
void mask_session(benchmark::State& state) {
  const std::string text = petition(static_cast<std::size_t>(state.range(0)));
  doravek::masking::masker m;
  benchmark::DoNotOptimize(m.mask(text));
  for (auto _ : state) benchmark::DoNotOptimize(m.mask(text));
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void reference_decode_encode(benchmark::State& state) {
  const std::string text = petition(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(doravek::text::encode_utf8(doravek::text::decode_utf8(text)));
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(mask)->Arg(600000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(mask_session)->Arg(600000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(reference_decode_encode)->Arg(600000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
