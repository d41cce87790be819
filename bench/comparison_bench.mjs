// Document comparison on two ~200-page documents assembled from the statute corpus, the second a
// scripted revision of the first (words changed, paragraphs dropped, moved and added from other
// articles). Time and peak memory of the engine natively (engine-cli) and as WebAssembly under
// Node, against `diff` and `git diff --no-index --word-diff` measured in the same run, on the whole
// documents and on the part the engine compares (its first 1 200 clauses) for a like-for-like ratio.
//   node bench/comparison_bench.mjs [corpus/statutes.jsonl] [build/engine/engine-cli] [ui/src/engine/wasm/engine.mjs]
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const corpusPath = resolve(process.argv[2] ?? "/work/shared/corpus/statutes.jsonl");
const cliPath = resolve(process.argv[3] ?? "build/engine/engine-cli");
const modulePath = resolve(process.argv[4] ?? "ui/src/engine/wasm/engine.mjs");
const pageUnits = 3000; // a dense A4 page of statute text
const pages = 200;

// ---- the two documents -------------------------------------------------------------------------

const articles = readFileSync(corpusPath, "utf8")
  .split("\n")
  .filter(Boolean)
  .map((line) => JSON.parse(line));

// Article blocks in corpus order: a heading line and the article's paragraphs.
const blocks = [];
let length = 0;
for (const a of articles) {
  if (length >= pages * pageUnits) break;
  const lines = [`${a.kisaltma ?? a.kanun_no} Madde ${a.madde}${a.baslik ? ` - ${a.baslik}` : ""}`, ...a.metin.split("\n")];
  blocks.push(lines);
  length += lines.join("\n").length + 1;
}
// Paragraphs added by the revision come from later articles of the corpus, never written here.
const spare = articles.slice(blocks.length + 50).flatMap((a) => a.metin.split("\n")).filter((l) => l.length > 60);

// A small deterministic generator, so every run compares the same pair.
let seed = 20261215;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);

const revised = [];
let edits = { reworded: 0, dropped: 0, added: 0, moved: 0 };
let held = null;
for (const [index, lines] of blocks.entries()) {
  const copy = [...lines];
  if (index % 7 === 3 && copy.length > 1) {
    // Reword: one word of a paragraph replaced, another dropped.
    const at = 1 + Math.floor(random() * (copy.length - 1));
    const words = copy[at].split(" ");
    if (words.length > 6) {
      words[Math.floor(random() * words.length)] = "süresi";
      words.splice(Math.floor(random() * words.length), 1);
      copy[at] = words.join(" ");
      edits.reworded++;
    }
  }
  if (index % 23 === 11 && copy.length > 2) {
    copy.splice(1 + Math.floor(random() * (copy.length - 1)), 1);
    edits.dropped++;
  }
  if (index % 31 === 17) {
    copy.push(spare[Math.floor(random() * spare.length)]);
    edits.added++;
  }
  if (index % 97 === 40) {
    held = copy; // this article moves two places down
    edits.moved++;
    continue;
  }
  revised.push(copy);
  if (held && index % 97 === 42) revised.push(held), (held = null);
}
if (held) revised.push(held);

const oldText = blocks.map((b) => b.join("\n")).join("\n");
const newText = revised.map((b) => b.join("\n")).join("\n");

// ---- measuring ---------------------------------------------------------------------------------

const folder = mkdtempSync(join(tmpdir(), "doravek-comparison-bench-"));
const write = (name, text) => (writeFileSync(join(folder, name), text), join(folder, name));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Times are CPU time (user + system), not wall time: the machines these run on are shared, and a
// process waiting for a core would otherwise count the wait. /usr/bin/time counts in hundredths of
// a second, so each command runs in a loop and the total is divided.
const quote = (word) => `'${word.replaceAll("'", "'\\''")}'`;

/** CPU time per run and peak resident memory of one shell command line. */
function processFigures(commandLine, loops = 20) {
  const timed = spawnSync("/usr/bin/time", ["-f", "%U %S", "sh", "-c", `for i in $(seq ${loops}); do ${commandLine} >/dev/null; done`]);
  const [user, system] = timed.stderr.toString().trim().split("\n").at(-1).split(" ").map(Number);
  const peak = spawnSync("sh", ["-c", `/usr/bin/time -f %M ${commandLine} >/dev/null`]);
  return { ms: ((user + system) * 1000) / loops, peak: Number(peak.stderr.toString().trim().split("\n").at(-1)) * 1024 };
}

/** The engine natively: a process answering one request (reading both files), and its peak memory. */
function native(a, b) {
  const request = write("istek.json", JSON.stringify({ command: "compare-files", args: { old: a, new: b, rows: false } }) + "\n");
  const idle = write("bos.json", "");
  const once = processFigures(`${quote(cliPath)} < ${quote(request)}`);
  // The process's start-up alone, so that the comparison's own share can be told apart.
  const startup = processFigures(`${quote(cliPath)} < ${quote(idle)}`);
  return { ms: Math.max(0, once.ms - startup.ms), processMs: once.ms, peak: once.peak };
}

globalThis.__dirname = dirname(modulePath);
globalThis.require = createRequire(modulePath);
const { default: createEngineModule } = await import(pathToFileURL(modulePath).href);
const engine = await createEngineModule({ wasmBinary: readFileSync(modulePath.replace(/\.mjs$/, ".wasm")) });

function wasm(a, b) {
  const times = [];
  let result;
  for (let i = 0; i < 5; ++i) {
    const start = process.cpuUsage();
    result = JSON.parse(engine.comparisonCompare(a, b));
    const used = process.cpuUsage(start);
    times.push((used.user + used.system) / 1000);
  }
  // WebAssembly memory only grows, so its size after the runs is the peak the module needed.
  return { ms: median(times), peak: engine.HEAPU8?.buffer.byteLength ?? NaN, result };
}

// The part the engine compares: the lines up to the one on which 1 200 clauses are reached.
function firstClauses(text, limit) {
  const lines = text.split("\n");
  let low = 1;
  let high = lines.length;
  while (low < high) {
    const mid = Math.floor((low + high) / 2);
    const cut = lines.slice(0, mid).join("\n");
    if (JSON.parse(engine.comparisonCompare(cut, "")).clauses.old >= limit) high = mid;
    else low = mid + 1;
  }
  return lines.slice(0, low).join("\n") + "\n";
}

const mb = (bytes) => `${(bytes / 2 ** 20).toFixed(1)} MB`;
const ms = (value) => `${value.toFixed(1)} ms`;

function measure(label, a, b) {
  const oldFile = write(`${label}-eski.txt`, a);
  const newFile = write(`${label}-yeni.txt`, b);
  const nat = native(oldFile, newFile);
  const wa = wasm(a, b);
  const diff = processFigures(`diff ${quote(oldFile)} ${quote(newFile)}`);
  const git = processFigures(`git diff --no-index --word-diff --no-color ${quote(oldFile)} ${quote(newFile)}`);
  const { clauses, summary, truncated } = wa.result;
  console.log(`\n${label}: ${a.length.toLocaleString("en")} / ${b.length.toLocaleString("en")} UTF-16 units, ` +
    `${a.split("\n").length} / ${b.split("\n").length} lines; clauses compared ${clauses.old} / ${clauses.new}` +
    `${truncated ? " (cut at the clause limit)" : ""}; rows +${summary.added} −${summary.removed} ~${summary.changed}`);
  const row = (name, f) => console.log(`  ${name.padEnd(26)} ${ms(f.ms).padStart(10)}   peak ${mb(f.peak).padStart(9)}`);
  row("engine native (less start)", nat);
  row("engine native (process)", { ms: nat.processMs, peak: nat.peak });
  row("engine WebAssembly (Node)", wa);
  row("diff", diff);
  row("git diff --word-diff", git);
  console.log(`  ratios: native/diff ${(nat.processMs / diff.ms).toFixed(2)}, native/git ${(nat.processMs / git.ms).toFixed(2)}, ` +
    `wasm/diff ${(wa.ms / diff.ms).toFixed(2)}, wasm/git ${(wa.ms / git.ms).toFixed(2)}, wasm/native ${(wa.ms / nat.ms).toFixed(2)} ` +
    `(CPU times; process times for native against the tools, which are processes too)`);
}

console.log(`documents: ${blocks.length} articles, ~${Math.round(oldText.length / pageUnits)} pages of ${pageUnits} units; ` +
  `revision: ${edits.reworded} reworded, ${edits.dropped} paragraphs dropped, ${edits.added} added, ${edits.moved} articles moved`);
measure("whole documents", oldText, newText);
const limit = engine.comparisonClauseLimit();
measure(`first ${limit} clauses`, firstClauses(oldText, limit), firstClauses(newText, limit));
execFileSync("rm", ["-rf", folder]);
