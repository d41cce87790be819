// PDF text extraction as intake does it (pdf.js: page text items joined with spaces, page by page)
// against Debian's pdftotext on the same generated 100-page PDF, in the same run. Reports pages per
// second, the ratio, and the memory peak of each.
//   node bench/intake_pdf_bench.mjs        (from the repository root, after npm ci in ui/)
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const pages = 100;
const lines = 45;

function makePdf() {
  const objects = ["<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"];
  const pagesId = 2 + pages * 2;
  const kids = [];
  for (let p = 0; p < pages; p++) {
    let stream = "BT /F1 10 Tf 40 800 Td 14 TL";
    for (let l = 0; l < lines; l++) stream += ` (Sayfa ${p + 1} satir ${l + 1}: kira bedeli odenmemistir, tahliye talep olunur.) '`;
    stream += " ET";
    objects.push(`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`);
    kids.push(objects.length + 1);
    objects.push(`<< /Type /Page /Parent ${pagesId} 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R >> >> /Contents ${objects.length} 0 R >>`);
  }
  objects.push(`<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(" ")}] /Count ${pages} >>`);
  objects.push(`<< /Type /Catalog /Pages ${pagesId} 0 R >>`);
  let body = "%PDF-1.4\n";
  const offsets = objects.map((o, i) => {
    const at = body.length;
    body += `${i + 1} 0 obj\n${o}\nendobj\n`;
    return at;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n` + offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("");
  body += `trailer\n<< /Size ${objects.length + 1} /Root ${objects.length} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}

const folder = mkdtempSync(join(tmpdir(), "doravek-pdf-bench-"));
const file = join(folder, "bench.pdf");
const bytes = makePdf();
writeFileSync(file, bytes);

const pdfjs = await import(pathToFileURL(join(process.cwd(), "ui/node_modules/pdfjs-dist/legacy/build/pdf.mjs")).href);
let peak = 0;
const sample = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 5);

async function pdfjsPass() {
  const document = await pdfjs.getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, verbosity: 0 }).promise;
  let characters = 0;
  for (let n = 1; n <= document.numPages; n++) {
    const page = await document.getPage(n);
    const content = await page.getTextContent();
    characters += content.items.map((item) => ("str" in item ? item.str : "")).join(" ").length;
    page.cleanup();
  }
  await document.destroy();
  return characters;
}

const rounds = 5;
await pdfjsPass(); // warm-up: module compilation and the fake worker
let start = performance.now();
for (let i = 0; i < rounds; i++) await pdfjsPass();
const pdfjsMs = (performance.now() - start) / rounds;
clearInterval(sample);

start = performance.now();
let popplerPeakKb = 0;
for (let i = 0; i < rounds; i++) {
  const run = spawnSync("/usr/bin/time", ["-f", "%M", "pdftotext", file, "-"], { stdio: ["ignore", "ignore", "pipe"] });
  if (run.status !== 0) throw new Error("pdftotext failed: " + run.stderr.toString());
  popplerPeakKb = Math.max(popplerPeakKb, Number(run.stderr.toString().trim().split("\n").pop()));
}
const popplerMs = (performance.now() - start) / rounds;
rmSync(folder, { recursive: true, force: true });

const rate = (ms) => ((pages / ms) * 1000).toFixed(0);
console.log(
  `pdf.js ${rate(pdfjsMs)} pages/s (${pdfjsMs.toFixed(1)} ms, rss peak ${(peak / 1048576).toFixed(0)} MB); ` +
    `pdftotext ${rate(popplerMs)} pages/s (${popplerMs.toFixed(1)} ms incl. process start, peak ${(popplerPeakKb / 1024).toFixed(0)} MB); ` +
    `ratio ${(pdfjsMs / popplerMs).toFixed(2)}`,
);
