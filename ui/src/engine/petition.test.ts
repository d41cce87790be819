import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import { distinctPlaceholders, docxParts, findPlaceholders, findSelection, revealNext, viewBlocks } from "./petition";

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

// The petition rules through the WebAssembly module: positions as JavaScript counts them.
describe("petition rules in the interface", () => {
  it("finds blanks at the positions String.slice expects", () => {
    const text = "𝄞 Davacı [DAVACI_ADI], tarih [TARIH], yine [TARIH].";
    const found = findPlaceholders(text);
    expect(found.map((p) => text.slice(p.start, p.end))).toEqual(["[DAVACI_ADI]", "[TARIH]", "[TARIH]"]);
    expect(found.map((p) => p.name)).toEqual(["davaci adi", "tarih", "tarih"]);
    expect(distinctPlaceholders(text)).toEqual(["DAVACI_ADI", "TARIH"]);
  });

  it("gives blocks, reveal steps, selections and Word parts", () => {
    expect(viewBlocks("ANKARA 1. İŞ MAHKEMESİ'NE\n\nDAVACI : Ali").map((b) => b.kind)).toEqual(["court", "spacer", "label"]);
    expect(revealNext("a".repeat(900), 0, true, 1249)).toBe(0);
    expect(revealNext("a".repeat(900), 0, true, 1250)).toBe(24);
    expect(findSelection("𝄞 İş İş", "İş", 99)).toBe(3);
    expect(findSelection("metin", "yok", 0)).toBeNull();
    expect(Object.keys(docxParts("x", "a.docx"))).toContain("word/document.xml");
  });
});
