import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import {
  decodeTextFile,
  fileKindFromName,
  joinAttachmentTexts,
  mimeFromName,
  normaliseAndCut,
  planPdfOcr,
  withAttachmentContext,
  type DocumentText,
} from "./intake";

// The real WebAssembly build from Node: the rules themselves are tested natively; this checks what
// crosses the boundary (bytes, JSON records, UTF-16 lengths, damaged strings).
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

const doc = (name: string, text: string, extra: Partial<DocumentText> = {}): DocumentText => ({
  name,
  size: text.length,
  kind: "text",
  text,
  truncated: false,
  uploadedAt: 0,
  ...extra,
});

describe("intake rules through the WebAssembly engine", () => {
  it("kinds and MIME types by name", () => {
    expect([fileKindFromName("rapor.DOCX"), fileKindFromName("rapor.doc"), fileKindFromName("photo.heic")]).toEqual(["docx", "doc", null]);
    expect(mimeFromName("Dilekçe.UDF")).toBe("application/x-uyap-udf");
  });

  it("bytes in, text out: byte-order mark dropped, bad bytes replaced", () => {
    expect(decodeTextFile(new Uint8Array([0xef, 0xbb, 0xbf, 0xc5, 0x9f, 0xff, 0x41]))).toBe("ş\uFFFDA");
  });

  it("cuts at 600,000 UTF-16 units as JavaScript counts them", () => {
    const cut = normaliseAndCut("😀".repeat(300_001));
    expect(cut.truncated).toBe(true);
    expect(cut.text.length).toBe(600_000);
    expect(planPdfOcr(249, 10)).toEqual({ run: true, pages: 10, batches: [[1, 10]] });
  });

  it("documents as one record or a list; a lone surrogate does not void the record", () => {
    const damaged = doc("bozuk.txt", "önce \uD800 sonra");
    expect(withAttachmentContext("Soru", damaged)).toBe("Soru\n\n[Ek doküman: bozuk.txt]:\nönce \uFFFD sonra");
    expect(withAttachmentContext("Soru", null)).toBe("Soru");
    const three = [doc("a", "x".repeat(10)), doc("b", "y".repeat(100_000)), doc("c", "z".repeat(600_000), { pages: 3 })];
    const query = joinAttachmentTexts(three);
    expect(query).toContain("[Belge 3/3: c]\n" + "z".repeat(74_995));
    expect(query.length).toBe(10 + 74_995 * 2 + "[Belge 1/3: a]\n".length * 3 + "\n\n---\n\n".length * 2);
  });
});
