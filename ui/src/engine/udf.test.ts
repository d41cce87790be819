import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import {
  BULLET,
  SATIR_STILI,
  argbHex,
  buildUdfContentXml,
  child,
  cmToPt,
  cmToTwip,
  dilekceDosyaAdiOn,
  num,
  numberMarker,
  parseXml,
  ptToTwip,
  renderUdfXml,
  satirlaraAyir,
  toAlpha,
  toRoman,
  udfContentText,
  udfXmlToText,
} from "./udf";

// The real WebAssembly build, loaded from Node: the UDF area's exports and the JSON they return.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("UDF through the WebAssembly engine", () => {
  it("parses tolerantly into a typed tree", () => {
    const tree = parseXml('<template format_id="1.8"><content><![CDATA[a&b]]></content><x n="12.5" bad="12pt"/>');
    const template = child(tree, "template")!;
    expect(template.attrs).toEqual({ format_id: "1.8" });
    expect(child(template, "content")!.text).toBe("a&b");
    const x = child(template, "x")!;
    expect([num(x, "n", 0), num(x, "bad", 7), num(x, "none", 3)]).toEqual([12.5, 7, 3]);
  });

  it("counts offsets in the same UTF-16 units as JavaScript strings", () => {
    const petition = "BAŞLIK 😀\nDAVACI: Ali 𝄞\nAv. X";
    const lines = satirlaraAyir(petition);
    expect(lines.map((l) => l.tur)).toEqual(["mahkeme", "etiket", "kimlik"]);
    expect(lines[1].etiketSonu).toBe(lines[1].ham.indexOf(":") + 1);
    const xml = buildUdfContentXml(petition);
    const runs = parseXml(xml).children[0].children.find((c) => c.tag === "elements")!.children[1].children;
    const slice = (r: (typeof runs)[number]) =>
      petition.slice(Number(r.attrs.startOffset), Number(r.attrs.startOffset) + Number(r.attrs.length));
    expect(runs.map(slice)).toEqual(["DAVACI:", " Ali 𝄞\n"]);
    expect(udfXmlToText(xml)).toBe(petition);
    expect(udfContentText(xml)).toBe(petition);
    expect(() => udfContentText("<template/>")).toThrow("UDF içeriği okunamadı.");
  });

  it("offers the markers, the line settings and the units", () => {
    expect(numberMarker("NUMBER_TYPE_ROMAN_BIG_DOT", 9)).toBe("IX.");
    expect(numberMarker(undefined, 2)).toBe("2.");
    expect([toRoman(14), toAlpha(27), argbHex(-13421773)]).toEqual(["xiv", "aa", "#333333"]);
    expect(BULLET["BULLET_TYPE_ARROW"]).toBe("➢");
    expect(Object.keys(BULLET)).toHaveLength(6);
    expect(SATIR_STILI.govde).toEqual({ hiza: "iki-yana", kalin: false, oncePt: 0, sonraPt: 6, ilkSatirCm: 1.25 });
    expect(SATIR_STILI.etiket.kalin).toBe("etiket");
    expect(SATIR_STILI.bolum.sonrakiyleBirlikte).toBe(true);
    expect(Object.keys(SATIR_STILI)).toHaveLength(8);
    expect([cmToPt(2.5), cmToTwip(2.5), ptToTwip(12)]).toEqual([70.866, 1418, 240]);
  });

  it("renders an escaped page and names petition files", () => {
    const html = renderUdfXml("<template><content><![CDATA[<b>x</b>]]></content></template>");
    expect(html).toContain('class="udf-page"');
    expect(html).toContain("&lt;b&gt;x&lt;/b&gt;");
    expect(dilekceDosyaAdiOn("cevap dilekçesi", "2024/1 E.", { year: 2026, month: 1, day: 9 })).toBe(
      "Cevap dilekçesi 2024-1 E. 09.01.2026.udf",
    );
    expect(dilekceDosyaAdiOn("x", null, { year: 2026, month: 12, day: 31 })).toBe("Dilekçe 31.12.2026.udf");
  });
});
