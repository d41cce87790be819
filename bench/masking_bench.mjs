// Masking speed in the WebAssembly build, from Node, on the same petition-like text as
// masking_bench.cpp. The reference measured in the same run is a UTF-8 encode and decode of the text
// (what crossing into the module costs at least).
//   node bench/masking_bench.mjs [path/to/engine.mjs]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const modulePath = resolve(process.argv[2] ?? "ui/src/engine/wasm/engine.mjs");
// The module is built for the web and Node alike; as an ES module under plain Node it still looks
// for these two CommonJS globals.
globalThis.__dirname = dirname(modulePath);
globalThis.require = createRequire(modulePath);
const { default: createEngineModule } = await import(pathToFileURL(modulePath).href);
const engine = await createEngineModule({ wasmBinary: readFileSync(modulePath.replace(/\.mjs$/, ".wasm")) });

const first = ["Ahmet", "Ayşe", "Mehmet", "Zeynep", "Mustafa", "Elif", "Hüseyin", "Fatma"];
const last = ["Yılmaz", "KAYA", "Demir", "ŞAHİN", "Çelik", "Öztürk", "Arslan", "Doğan"];
const paragraph = (i) => {
  const name = `${first[i % 8]} ${last[Math.floor(i / 8) % 8]}`;
  const n = String(100000 + i * 7);
  return (
    `${i}- Davalı ${name} ile müvekkil arasında ${2000 + (i % 24)}/${(i % 900) + 1}` +
    ` Esas sayılı dosyada görülen kira ilişkisi nedeniyle, davalının 0532 ${n.slice(0, 3)} ${n.slice(3, 5)} ${n.slice(4, 6)}` +
    ` numaralı telefonuna ihtarname gönderilmiş, ancak kira bedeli ödenmemiştir. Davalı ${name}` +
    `'ın adresi Atatürk Mah. Cumhuriyet Cad. No:${(i % 90) + 1}` +
    " D:3 Kadıköy/İSTANBUL olup, tebligat usulüne uygun yapılmıştır. Yargıtay 3. HD'nin yerleşik " +
    "içtihatları da bu yöndedir ve mahkemenizce de kabul görmesi gerekmektedir. Taraflar arasındaki " +
    "sözleşmenin 5. maddesi uyarınca kira bedeli her ayın ilk haftasında ödenecekti.\n"
  );
};
const petition = (units) => {
  let text = "İSTANBUL ANADOLU 5. ASLİYE HUKUK MAHKEMESİ'NE\n\nAÇIKLAMALAR:\n";
  for (let i = 1; text.length < units; ++i) text += paragraph(i);
  return text.slice(0, units);
};

const time = (fn, minMs = 1500) => {
  let runs = 0;
  const start = performance.now();
  while (performance.now() - start < minMs || runs < 3) fn(), ++runs;
  return (performance.now() - start) / runs;
};

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();
// As the interface's wrapper calls it: UTF-8 bytes encoded and decoded by the runtime.
const maskWith = (masker, text) => (fromUtf8.decode(masker.maskText(utf8.encode(text), "[]")), masker.lastCount());

for (const units of [600000, 4000]) {
  const text = petition(units);
  const bytes = Buffer.byteLength(text);
  // A fresh mapping each time: every name is detected anew.
  const fresh = time(() => {
    const masker = new engine.Masker();
    maskWith(masker, text);
    masker.delete();
  });
  // As a conversation masks its turns: one masker whose mapping already holds the text's names.
  const sessionMasker = new engine.Masker();
  maskWith(sessionMasker, text);
  const session = time(() => maskWith(sessionMasker, text));
  sessionMasker.delete();
  const reference = time(() => fromUtf8.decode(utf8.encode(text)));
  const rate = (ms) => `${ms.toFixed(3)} ms (${(bytes / 1e6 / (ms / 1000)).toFixed(1)} MB/s)`;
  console.log(
    `wasm mask ${units} chars: fresh ${rate(fresh)}, session ${rate(session)}; ` +
      `reference encode+decode ${reference.toFixed(3)} ms; ratios ${(fresh / reference).toFixed(1)} / ${(session / reference).toFixed(1)}`,
  );
}
