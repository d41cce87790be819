import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine";
import { composeQuery } from "../../engine/conversation";
import type { DocumentText } from "../../engine/intake";
import { takeForTurn } from "./attachments";

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
});

const doc = (name: string, text: string, extra: Partial<DocumentText> = {}): DocumentText => ({
  name,
  size: 2048,
  kind: "pdf",
  text,
  truncated: false,
  uploadedAt: 1,
  ...extra,
});

const scan = doc("tarama.pdf", "TARANMIS DILEKCE", { pages: 2, ocr: true, ocrPages: 2 });
const petition = doc("dilekce.docx", "Davacı vekili olarak arz ederim.", { kind: "docx" });
const ocrNote = ", taranmış belge: metin tanımayla okundu, karakter/rakam okuma hatası olabilir";

describe("what a conversation turn takes of the attached documents", () => {
  it("puts the new documents' blocks between the question and the case file, names them and marks them sent", () => {
    const taken = takeForTurn([scan, petition])!;
    expect(taken.turn.names).toEqual(["tarama.pdf", "dilekce.docx"]);
    expect(taken.documents.map((d) => d.gonderildi)).toEqual([true, true]);
    expect(composeQuery({ question: "Süre ne zaman biter?", attachments: taken.turn.text, caseContext: { text: "Künye", documents: 1 } })).toBe(
      [
        "Süre ne zaman biter?",
        "",
        `[Ek doküman 1/2: tarama.pdf, 2 sayfa${ocrNote}]:`,
        "TARANMIS DILEKCE",
        "",
        "[Ek doküman 2/2: dilekce.docx]:",
        "Davacı vekili olarak arz ederim.",
        "",
        "[Not: yukarıdaki 2 ek belge aynı uyuşmazlığın parçalarıdır; aralarındaki süreç ilişkisini (dava dilekçesi, cevap, bilirkişi raporu, ara karar vb.) gözeterek birlikte değerlendirin.]",
        "",
        "[Müvekkil dosyası: 1 belge]:",
        "Künye",
      ].join("\n"),
    );
  });

  it("a later turn sends a newly added document first and the earlier one with its note, naming only the new one", () => {
    const first = takeForTurn([scan])!;
    const later = takeForTurn([...first.documents, petition])!;
    expect(later.turn.names).toEqual(["dilekce.docx"]);
    expect(later.turn.text).toBe(
      [
        "",
        "",
        "[Ek doküman 1/2: dilekce.docx]:",
        "Davacı vekili olarak arz ederim.",
        "",
        `[Ek doküman 2/2: tarama.pdf, 2 sayfa${ocrNote}, önceki bir mesajda eklendi]:`,
        "TARANMIS DILEKCE",
        "",
        "[Not: önce bu mesajla eklenen belgeler, sonra önceki mesajlarda eklenen belgeler geliyor. Önceki belgeler başka bir konuya ait olabilir; yalnız soruyla ilgiliyse kullanın.]",
      ].join("\n"),
    );
    // The sent record is kept, not copied again.
    expect(later.documents[0]).toBe(first.documents[0]);
  });

  it("an empty list takes nothing; a document without text adds no block but is still sent", () => {
    expect(takeForTurn([])).toBeNull();
    const blank = takeForTurn([doc("bos.pdf", "  \n", { pages: 1 })])!;
    expect(blank.turn).toEqual({ text: "", names: ["bos.pdf"] });
    expect(blank.documents[0].gonderildi).toBe(true);
  });
});
