// How well and how fast the WebAssembly masker does its work on the labelled corpus in
// bench/masking-corpus/: the share of personal items it removes, the share of legal terms it keeps,
// and its speed against a reference measured in the same run (a UTF-8 encode and decode of the same
// text, as in masking_bench.mjs). Given a second module with --baseline, the same figures are
// printed for it too, measured in turn with the first, so two builds compare under one load.
//   node bench/masking_corpus.mjs [path/to/engine.mjs] [--baseline path/to/other/engine.mjs] [--list]
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at < 0 ? undefined : args.splice(at, 2)[1];
};
const baselinePath = option("--baseline");
const listMisses = args.includes("--list") && args.splice(args.indexOf("--list"), 1);
const corpusDir = join(dirname(fileURLToPath(import.meta.url)), "masking-corpus");

const loadEngine = async (path) => {
  const modulePath = resolve(path);
  // The module is built for the web and Node alike; as an ES module under plain Node it still looks
  // for these two CommonJS globals.
  globalThis.__dirname = dirname(modulePath);
  globalThis.require = createRequire(modulePath);
  const { default: create } = await import(`${pathToFileURL(modulePath).href}?${Math.random()}`);
  return create({ wasmBinary: readFileSync(modulePath.replace(/\.mjs$/, ".wasm")) });
};

// "{-…-}" marks what must leave the text (personal data), "{+…+}" what must stay as written.
const parseDocument = (name, marked) => {
  const items = [];
  let text = "";
  let at = 0;
  for (const m of marked.matchAll(/\{([-+])([\s\S]*?)\1\}/g)) {
    text += marked.slice(at, m.index);
    items.push({ name, kind: m[1] === "-" ? "gone" : "kept", begin: text.length, end: text.length + m[2].length, value: m[2] });
    text += m[2];
    at = m.index + m[0].length;
  }
  text += marked.slice(at);
  return { name, text, items };
};

const corpus = readdirSync(corpusDir)
  .filter((f) => f.endsWith(".txt"))
  .sort()
  .map((f) => parseDocument(f, readFileSync(join(corpusDir, f), "utf8")));

const fold = (s) => s.toLocaleLowerCase("tr").replace(/\s+/g, " ");
const placeholder = /\[[A-Z_]+_\d{1,3}\]/g;

// Which characters of `input` the masker replaced: the text between placeholders is the input's
// own, so each placeholder stands for the stretch of input up to where the next stretch resumes. A
// placeholder's value (from the mapping) says how long its stretch is where the input still reads
// it; a case ending the masker moved behind an apostrophe is found without it.
const maskedCharacters = (input, output, values) => {
  const masked = new Uint8Array(input.length);
  const pieces = output.split(placeholder);
  const holders = output.match(placeholder) ?? [];
  let at = pieces[0].length;
  for (let k = 0; k < holders.length; ++k) {
    const piece = pieces[k + 1];
    // The piece as the input has it: an ending written without an apostrophe got one.
    const forms = piece.startsWith("'") ? [piece, piece.slice(1)] : [piece];
    const value = values.get(holders[k]) ?? "";
    const direct = at + value.length;
    let end = -1;
    let form = piece;
    if (value && fold(input.slice(at, direct)) === fold(value)) {
      form = forms.find((f) => input.startsWith(f, direct));
      if (form !== undefined) end = direct;
    }
    if (end < 0) {
      // Without a readable value the next stretch of input text decides, searched from here on.
      form = forms.find((f) => f !== "" && input.indexOf(f, at + 1) >= 0) ?? "";
      end = form === "" ? (k + 1 === holders.length ? input.length : Math.max(at + 1, direct)) : input.indexOf(form, at + 1);
    }
    masked.fill(1, at, end);
    at = end + form.length;
  }
  return masked;
};

// Removed: no letter or digit of the item is left in clear. Kept: none of its characters replaced.
const judge = (doc, masked) =>
  doc.items.map((item) => {
    let clear = 0;
    let replaced = 0;
    for (let i = item.begin; i < item.end; ++i) {
      if (masked[i]) ++replaced;
      else if (/[\p{L}\p{N}]/u.test(doc.text[i])) ++clear;
    }
    return { ...item, ok: item.kind === "gone" ? clear === 0 : replaced === 0 };
  });

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();
const maskWith = (masker, text) => fromUtf8.decode(masker.maskText(utf8.encode(text), "[]"));

const quality = (engine) => {
  const results = [];
  for (const doc of corpus) {
    const masker = new engine.Masker();
    const output = maskWith(masker, doc.text);
    const values = new Map(JSON.parse(masker.entries()).map((e) => [e.placeholder, e.value]));
    masker.delete();
    results.push(...judge(doc, maskedCharacters(doc.text, output, values)));
  }
  return results;
};

const time = (fn, minMs = 1500) => {
  let runs = 0;
  const start = performance.now();
  while (performance.now() - start < minMs || runs < 3) fn(), ++runs;
  return (performance.now() - start) / runs;
};

// The corpus texts one after another up to a document's size limit, masked with a fresh mapping
// each time (every name detected anew), and each document on its own as a conversation sends it.
const plain = corpus.map((d) => d.text);
let long = "";
while (long.length < 600000) long += plain.join("\n\n") + "\n\n";
long = long.slice(0, 600000);
const speed = (engine) => {
  const fresh = (text) => {
    const masker = new engine.Masker();
    maskWith(masker, text);
    masker.delete();
  };
  const longMs = time(() => fresh(long));
  const longRef = time(() => fromUtf8.decode(utf8.encode(long)));
  const docsMs = time(() => plain.forEach(fresh));
  const docsRef = time(() => plain.forEach((t) => fromUtf8.decode(utf8.encode(t))));
  return { longMs, longRatio: longMs / longRef, docsMs, docsRatio: docsMs / docsRef };
};

const share = (results, kind) => {
  const of = results.filter((r) => r.kind === kind);
  const ok = of.filter((r) => r.ok).length;
  return `${((100 * ok) / of.length).toFixed(1)} % (${ok}/${of.length})`;
};

const engines = [["engine", await loadEngine(args[0] ?? "ui/src/engine/wasm/engine.mjs")]];
if (baselinePath) engines.push(["baseline", await loadEngine(baselinePath)]);

for (const [label, engine] of engines) {
  const results = quality(engine);
  console.log(`${label}: personal items removed ${share(results, "gone")}, legal terms kept ${share(results, "kept")}`);
  if (listMisses)
    for (const r of results.filter((x) => !x.ok)) console.log(`  ${r.kind === "gone" ? "left in clear" : "replaced"}: ${r.name}: ${r.value}`);
}
// Speed: the engines measured in turn, twice, so that a change of load hits both alike.
const timings = new Map(engines.map(([label]) => [label, []]));
for (let round = 0; round < 2; ++round) for (const [label, engine] of engines) timings.get(label).push(speed(engine));
const best = (list, key) => Math.min(...list.map((s) => s[key]));
for (const [label] of engines) {
  const s = timings.get(label);
  console.log(
    `${label}: 600000 chars ${best(s, "longMs").toFixed(1)} ms, ${best(s, "longRatio").toFixed(1)}× the reference; ` +
      `${corpus.length} documents ${best(s, "docsMs").toFixed(2)} ms, ${best(s, "docsRatio").toFixed(1)}× the reference`,
  );
}
if (baselinePath) {
  const [a, b] = [timings.get("engine"), timings.get("baseline")];
  console.log(
    `engine against baseline (ratios to the reference): 600000 chars ${(best(a, "longRatio") / best(b, "longRatio")).toFixed(3)}, ` +
      `documents ${(best(a, "docsRatio") / best(b, "docsRatio")).toFixed(3)}`,
  );
}
