// On-device OCR (tesseract.js 7, the WebAssembly core the interface ships, LSTM only, the bundled
// "tur" model) against Debian's native `tesseract` command with the same model, on the same pages
// of Turkish legal text rendered by ImageMagick, in the same run. Reports seconds per page and the
// ratio. The WebAssembly core runs on one thread, so the native command is held to one thread too
// (OMP_THREAD_LIMIT=1); its time includes process start and model load per page, as the command has
// no other way to run, while the wasm worker is created once before timing, as the application does.
//   node bench/ocr_bench.mjs        (from the repository root, after npm ci in ui/; needs tesseract-ocr)
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { gunzipSync } from "node:zlib";

const ui = join(process.cwd(), "ui");
const require = createRequire(join(ui, "package.json"));
const { createWorker, OEM } = require("tesseract.js");
const model = join(dirname(require.resolve("@tesseract.js-data/tur/package.json")), "4.0.0_best_int", "tur.traineddata.gz");
const font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

const folder = mkdtempSync(join(tmpdir(), "doravek-ocr-bench-"));
copyFileSync(model, join(folder, "tur.traineddata.gz"));
writeFileSync(join(folder, "tur.traineddata"), gunzipSync(readFileSync(model)));

const sentences = [
  "Davacı müvekkilimizin iş sözleşmesi haklı bir neden olmaksızın feshedilmiştir.",
  "Kıdem ve ihbar tazminatının ödenmesine karar verilmesini talep ederiz.",
  "Bilirkişi raporunda çalışma gücü kaybı oranı yüzde yirmi beş olarak belirlenmiştir.",
  "Gereğinin yapılmasını saygılarımızla arz ve talep ederiz.",
];
const pageCount = 4;
const pages = [];
for (let p = 0; p < pageCount; p++) {
  const text = Array.from({ length: 24 }, (_, i) => `${i + 1}. ${sentences[(i + p) % sentences.length]}`).join("\n");
  const path = join(folder, `page${p + 1}.png`);
  execFileSync("convert", ["-size", "1240x1754", "xc:white", "-font", font, "-pointsize", "22", "-fill", "black", "-annotate", "+70+90", text, path]);
  pages.push(path);
}

const worker = await createWorker("tur", OEM.LSTM_ONLY, { langPath: folder, gzip: true, cacheMethod: "none" });
await worker.recognize(pages[0]); // warm-up
let start = performance.now();
let wasmChars = 0;
for (const page of pages) wasmChars += (await worker.recognize(page)).data.text.length;
const wasmSeconds = (performance.now() - start) / 1000 / pageCount;
await worker.terminate();

start = performance.now();
let nativeChars = 0;
for (const page of pages) {
  const run = spawnSync("tesseract", [page, "-", "-l", "tur", "--oem", "1", "--tessdata-dir", folder], {
    env: { ...process.env, OMP_THREAD_LIMIT: "1" },
    encoding: "utf8",
  });
  if (run.status !== 0) throw new Error("tesseract failed: " + run.stderr);
  nativeChars += run.stdout.length;
}
const nativeSeconds = (performance.now() - start) / 1000 / pageCount;
rmSync(folder, { recursive: true, force: true });

console.log(
  `tesseract.js ${wasmSeconds.toFixed(2)} s/page (${wasmChars} characters); ` +
    `native tesseract ${nativeSeconds.toFixed(2)} s/page (${nativeChars} characters, one thread, incl. process start); ` +
    `ratio ${(wasmSeconds / nativeSeconds).toFixed(2)}`,
);
