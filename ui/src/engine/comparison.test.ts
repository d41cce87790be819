import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import { compareTexts, comparisonConversationText, mergeWords, wordDiff } from "./comparison";

// The real WebAssembly build, loaded from Node: the comparison's shapes and texts as the screens get them.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("document comparison through the WebAssembly engine", () => {
  it("gives rows in document order with word diffs inside changed paragraphs", () => {
    const result = compareTexts(
      "KİRA SÖZLEŞMESİ\nMadde 1 - Kira bedeli aylık 5.000 TL.\nMadde 3 - Depozito iade edilir.",
      "kira sözleşmesi\nMadde 1 - Kira bedeli aylık 6.500 TL.\nMadde 4 - Yetkili mahkeme İstanbul.",
    );
    expect(result.rows.map((r) => r.type)).toEqual(["equal", "changed", "removed", "added"]);
    expect(result.summary).toEqual({ added: 1, removed: 1, changed: 1 });
    expect(result.truncated).toBe(false);
    expect(result.clauses).toEqual({ old: 3, new: 3 });
    const changed = result.rows[1];
    expect(changed.oldWords?.filter((w) => w.type === "remove")).toEqual([{ type: "remove", text: "5.000" }]);
    expect(mergeWords(changed.oldWords ?? [], changed.newWords ?? []).map((w) => w.text).join(" ")).toBe(
      "Madde 1 - Kira bedeli aylık 5.000 6.500 TL.",
    );
  });

  it("keeps characters outside the BMP and lone surrogates from breaking the texts", () => {
    const diff = wordDiff("emoji 😀 burada", "emoji 😀 \uD800 burada");
    expect(diff.newWords).toEqual([
      { type: "equal", text: "emoji" },
      { type: "equal", text: "😀" },
      { type: "add", text: "\uFFFD" },
      { type: "equal", text: "burada" },
    ]);
    expect(comparisonConversationText("eski.docx", "yeni.docx", "Aynı metin.", "aynı  METİN.")).toBe(
      'Karşılaştırılan belgeler: "eski.docx" (eski) ↔ "yeni.docx" (yeni)\nİki belge arasında fark bulunamadı.',
    );
  });
});
