import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { strToU8, unzipSync, zipSync, type Zippable } from "fflate";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine/index";
import { satirlaraAyir } from "../../engine/udf";
import { UDF_HATALARI, UdfHatasi, buildUdfBytes, extractUdfText, readUdfContentXml } from "./container";

// The content.xml fixtures written by engine/tests/udf/fixtures/make_fixtures.py, zipped here in the
// archive layouts a UDF file comes in.
const fixture = (name: string) =>
  readFileSync(fileURLToPath(new URL(`../../../../engine/tests/udf/fixtures/${name}`, import.meta.url)));

const FULL_TEXT = [
  "T.C. ANKARA 3. ASLİYE HUKUK MAHKEMESİ",
  "",
  "DAVACI:\tAyşe Yılmaz 𝄞 nota",
  "",
  "Ad | Tutar",
  "Toplam gider ve harç",
  "İç | Dış",
  "  a1 | b1",
  "",
  "Tablodan sonra.",
  "Resim: ",
  "Sayfa iki.",
  "",
  "Av. Mehmet Kaya",
].join("\n");

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
});

function failure(run: () => unknown): string {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(UdfHatasi);
    return (error as Error).message;
  }
  throw new Error("no failure");
}

// Sets the uncompressed size of every entry, in the local headers and the central directory, to a
// lie. The data itself is untouched.
function declareSize(zip: Uint8Array, size: number): Uint8Array {
  const out = zip.slice();
  const view = new DataView(out.buffer);
  for (let i = 0; i + 4 <= out.length; i++) {
    const signature = view.getUint32(i, true);
    if (signature === 0x04034b50) view.setUint32(i + 22, size, true);
    if (signature === 0x02014b50) view.setUint32(i + 24, size, true);
  }
  return out;
}

describe("reading UDF archives", () => {
  const full = fixture("full.xml");

  it("finds content.xml in every layout", () => {
    const layouts: [string, Zippable][] = [
      ["deflated at the root", { "content.xml": [full, { level: 6 }] }],
      ["stored", { "content.xml": [full, { level: 0 }] }],
      ["in a subfolder, upper case", { "belge/İç/CONTENT.XML": full }],
      ["after other entries", { "sign.sgn": strToU8("imza"), "documentproperties.xml": strToU8("<p/>"), "content.xml": full }],
      // The first match in archive order wins; the later one is another document.
      ["first of two", { "a/content.xml": full, "content.xml": fixture("lists.xml") }],
    ];
    for (const [name, files] of layouts) {
      expect(extractUdfText(zipSync(files)), name).toBe(FULL_TEXT);
    }
  });

  it("reads an archive written by Debian's zip to a pipe (sizes after the data)", () => {
    const dir = mkdtempSync(join(tmpdir(), "udf-"));
    try {
      writeFileSync(join(dir, "content.xml"), full);
      const zipped = execFileSync("zip", ["-q", "-", "content.xml"], { cwd: dir });
      expect(new DataView(zipped.buffer, zipped.byteOffset).getUint16(6, true) & 8).toBe(8);
      expect(extractUdfText(new Uint8Array(zipped))).toBe(FULL_TEXT);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("reads broken XML and falls back to the raw text", () => {
    expect(extractUdfText(zipSync({ "content.xml": fixture("broken.xml") }))).toBe("Ali & Veli\nİkinci satır");
    expect(extractUdfText(zipSync({ "content.xml": fixture("half.xml") }))).toBe(
      "Birinci paragraf burada.\nİkinci paragraf hiçbir öğeye bağlı değil.\n",
    );
  });

  it("fails with the Turkish messages", () => {
    const valid = zipSync({ "content.xml": full });
    const cases: [string, Uint8Array, string][] = [
      ["not a ZIP", strToU8("<template>düz XML</template>"), UDF_HATALARI.bozukArsiv],
      ["empty file", new Uint8Array(0), UDF_HATALARI.bozukArsiv],
      ["cut in half", valid.subarray(0, valid.length >> 1), UDF_HATALARI.bozukArsiv],
      ["no content.xml", zipSync({ "content.xml.bak": full, "contentxml": full }), UDF_HATALARI.icerikYok],
      ["no text at all", zipSync({ "content.xml": strToU8("<template><elements/></template>") }), UDF_HATALARI.metinYok],
    ];
    for (const [name, bytes, message] of cases) expect(failure(() => extractUdfText(bytes)), name).toBe(message);

    // Damaged deflate data inside an intact directory.
    const damaged = zipSync({ "content.xml": [full, { level: 6 }] });
    const dataStart = 30 + "content.xml".length;
    damaged.fill(0xff, dataStart, dataStart + 40);
    expect(failure(() => extractUdfText(damaged))).toBe(UDF_HATALARI.bozukArsiv);
  });

  it("refuses a zip bomb, even one that lies about its size", () => {
    const limit = { azamiAcilmisBayt: 1024 * 1024 };
    const bomb = zipSync({ "content.xml": [new Uint8Array(8 * 1024 * 1024), { level: 9 }] });
    expect(bomb.length).toBeLessThan(64 * 1024);
    const tooBig = UDF_HATALARI.cokBuyuk(1);
    expect(failure(() => readUdfContentXml(bomb, limit))).toBe(tooBig);
    expect(failure(() => readUdfContentXml(declareSize(bomb, 100), limit))).toBe(tooBig);
    // Exactly at the limit is still read.
    const atLimit = zipSync({ "content.xml": new Uint8Array(limit.azamiAcilmisBayt) });
    expect(readUdfContentXml(declareSize(atLimit, 10), limit)).toHaveLength(limit.azamiAcilmisBayt);
  });
});

describe("writing UDF archives", () => {
  const petition = [
    "İSTANBUL ANADOLU NÖBETÇİ İŞ MAHKEMESİ'NE",
    "",
    "DAVACI      : Ali VELİ",
    "              Kadıköy/İSTANBUL",
    "DAVALI      : Örnek A.Ş.",
    "",
    "AÇIKLAMALAR :",
    "1. İşçilik alacakları ödenmemiştir; içerikte ]]> bile olsa metin bozulmaz.",
    "",
    "Gereğini saygılarımla arz ederim.",
    "Av. Ayşe KAYA",
    "EKLER:",
    "1- Vekaletname",
  ].join("\n");

  it("writes one deflated content.xml entry that reads back with its line kinds", () => {
    const bytes = buildUdfBytes(petition);
    const entries: { name: string; compression: number }[] = [];
    unzipSync(bytes, { filter: (f) => (entries.push({ name: f.name, compression: f.compression }), false) });
    expect(entries).toEqual([{ name: "content.xml", compression: 8 }]);
    const back = extractUdfText(bytes);
    expect(back).toBe(petition);
    expect(satirlaraAyir(back)).toEqual(satirlaraAyir(petition));
    expect(satirlaraAyir(petition).map((l) => l.tur)).toEqual([
      "mahkeme", "bos", "etiket", "kimlik", "etiket", "bos", "bolum", "madde", "bos", "govde", "imza", "bolum", "madde",
    ]);
  });
});
