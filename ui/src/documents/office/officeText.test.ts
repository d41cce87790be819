import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { zipSync } from "fflate";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine/index";
import { docMetni, xlsxMetni } from "./officeText";

// Real files from LibreOffice, opened with fflate and read by the real WebAssembly engine.
const fixtures = join(tmpdir(), "doravek-office-fixtures");

beforeAll(async () => {
  const script = fileURLToPath(new URL("../../../../engine/tests/office/make_fixtures.sh", import.meta.url));
  execFileSync(script, [fixtures], { stdio: "inherit" });
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
}, 120_000);

const encoder = new TextEncoder();
const sheet = (rows: string) => encoder.encode(`<worksheet><sheetData>${rows}</sheetData></worksheet>`);

// Rewrites the uncompressed size an archive declares for `name`, in its local header and in the
// central directory, the way a hostile file would.
function declareSize(zip: Uint8Array, name: string, size: number): Uint8Array {
  const out = zip.slice();
  const view = new DataView(out.buffer);
  const nameBytes = encoder.encode(name);
  for (let at = 0; at + 46 <= out.length; at++) {
    const signature = view.getUint32(at, true);
    const header = signature === 0x04034b50 ? 30 : signature === 0x02014b50 ? 46 : 0;
    if (!header) continue;
    const nameLength = view.getUint16(at + (header === 30 ? 26 : 28), true);
    const stored = out.subarray(at + header, at + header + nameLength);
    if (nameLength !== nameBytes.length || !stored.every((b, i) => b === nameBytes[i])) continue;
    view.setUint32(at + (header === 30 ? 22 : 24), size, true);
  }
  return out;
}

describe("officeText", () => {
  it("reads a LibreOffice workbook", () => {
    expect(xlsxMetni(new Uint8Array(readFileSync(join(fixtures, "muvekkiller.xlsx"))))).toBe(
      "## Müvekkiller\nAd | Tutar | Ödendi\nŞule Çelik | 1500.5 | DOĞRU | 3001\nÖmer Işık |  | YANLIŞ |  | İcra takibi\n\n" +
        "## Notlar\nAğır ceza |  | Ağır ceza",
    );
  });

  it("reads a LibreOffice Word 97 document and throws the Turkish message for a bad one", () => {
    expect(docMetni(new Uint8Array(readFileSync(join(fixtures, "dilekce.doc"))))).toContain("Işık");
    expect(() => docMetni(encoder.encode("düz metin"))).toThrow("Word belgesi okunamadı.");
  });

  it("refuses a workbook whose declared XML passes 60 MiB before inflating anything", () => {
    // Stored, not deflated: fflate itself refuses sizes beyond deflate's greatest ratio.
    const zip = zipSync({ "xl/worksheets/sheet1.xml": sheet("<row><c><v>1</v></c></row>") }, { level: 0 });
    expect(() => xlsxMetni(declareSize(zip, "xl/worksheets/sheet1.xml", 62_914_561))).toThrow("Excel dosyası çok büyük.");
    // Entries the reader never inflates do not count.
    const styles = zipSync(
      { "xl/styles.xml": new Uint8Array(10), "xl/worksheets/a.xml": sheet("<row><c><v>1</v></c></row>") },
      { level: 0 },
    );
    expect(xlsxMetni(declareSize(styles, "xl/styles.xml", 4_000_000_000))).toBe("## a\n1");
  });

  it("cuts an entry that inflates past the size it declares", () => {
    // 70 MiB of rows behind a declared size of 1 KiB: only the declared bytes come out, the cut XML
    // does not parse and counts as missing, and the honest sheet is still read.
    const rows = "<row><c><v>1</v></c></row>".repeat(Math.ceil((70 * 1024 * 1024) / 26));
    const zip = zipSync({ "xl/worksheets/a.xml": sheet(rows), "xl/worksheets/b.xml": sheet("<row><c><v>dürüst</v></c></row>") });
    expect(xlsxMetni(declareSize(zip, "xl/worksheets/a.xml", 1024))).toBe("## b\ndürüst");

    // A stored entry is copied whole whatever it declares, so its real bytes meet the limit.
    const stored = zipSync({ "xl/worksheets/a.xml": sheet(rows) }, { level: 0 });
    expect(() => xlsxMetni(declareSize(stored, "xl/worksheets/a.xml", 1024))).toThrow("Excel dosyası çok büyük.");
  }, 60_000);
});
