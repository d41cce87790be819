import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import { docMetni, xlsxMetni, xlsxParcalari, yuzdeOnar } from "./office";

// The real WebAssembly build, loaded from Node, on a Word document LibreOffice writes at test time.
const fixtures = join(tmpdir(), "doravek-office-fixtures");

beforeAll(async () => {
  const script = fileURLToPath(new URL("../../../engine/tests/office/make_fixtures.sh", import.meta.url));
  execFileSync(script, [fixtures], { stdio: "inherit" });
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
}, 120_000);

describe("office readers through the WebAssembly engine", () => {
  it("reads a Word 97 document's bytes into Turkish text", () => {
    const result = docMetni(new Uint8Array(readFileSync(join(fixtures, "dilekce.doc"))));
    expect(result.ok).toBe(true);
    if (result.ok) {
      expect(result.text.startsWith("DAVA DİLEKÇESİ\nDavacı: Şükrü Öztürk")).toBe(true);
      expect(result.text).toContain("Çağrı\tIşık");
      expect(result.text.endsWith("Sayfa 1 sonu.")).toBe(true);
    }
  });

  it("answers damaged input with the Turkish message", () => {
    expect(docMetni(new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 1, 2, 3]))).toEqual({
      ok: false,
      code: "office.doc_unreadable",
      message: "Word belgesi okunamadı.",
    });
  });

  it("chooses xlsx entries by declared size and reads the given parts", () => {
    const chosen = xlsxParcalari([
      { name: "xl/styles.xml", size: 10 },
      { name: "xl/worksheets/sheet1.xml", size: 10 },
    ]);
    expect(chosen).toMatchObject({ ok: true, names: ["xl/worksheets/sheet1.xml"], limit: 62_914_560 });
    expect(xlsxParcalari([{ name: "xl/worksheets/sheet1.xml", size: 62_914_561 }])).toMatchObject({
      ok: false,
      message: "Excel dosyası çok büyük.",
    });
    const sheet = new TextEncoder().encode('<worksheet><sheetData><row><c t="b"><v>1</v></c></row></sheetData></worksheet>');
    expect(xlsxMetni([{ name: "xl/worksheets/sheet1.xml", data: sheet }])).toBe("## sheet1\nDOĞRU");
  });

  it("recovers from XML that does not parse", () => {
    // The parser's error path leaves through a long jump inside WebAssembly; the module must go on.
    const broken = new TextEncoder().encode("<worksheet><sheetData><row><c><v>1</v></c></rov></sheetData>");
    const sheet = new TextEncoder().encode("<worksheet><sheetData><row><c><v>2</v></c></row></sheetData></worksheet>");
    for (let round = 0; round < 3; round++) {
      expect(
        xlsxMetni([
          { name: "xl/worksheets/a.xml", data: broken },
          { name: "xl/worksheets/b.xml", data: sheet },
        ]),
      ).toBe("## b\n2");
    }
  });

  it("repairs percent signs in OCR text", () => {
    expect(yuzdeOnar("maluliyet oranı 9625 olarak")).toBe("maluliyet oranı %25 olarak");
    expect(yuzdeOnar("Masraf 96 TL 📄")).toBe("Masraf 96 TL 📄");
  });
});
