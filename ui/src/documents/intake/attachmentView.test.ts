import { describe, expect, it } from "vitest";
import type { DocumentText } from "../../engine/intake";
import { attachHint, chipDetail, counterText } from "./attachmentView";
import { progressText } from "./ocr";

const doc = (size: number, pages?: number): DocumentText => ({ name: "a.pdf", size, kind: "pdf", text: "", truncated: false, uploadedAt: 0, pages });

describe("attachment area texts", () => {
  it("chips, counter and hints", () => {
    expect([chipDetail(doc(1536)), chipDetail(doc(1535, 3)), chipDetail(doc(0))]).toEqual(["2 KB", "1 KB · 3 sayfa", "0 KB"]);
    expect([counterText(3, 5), counterText(3)]).toEqual(["3/5", "3 belge"]);
    expect(attachHint(50, false, 2)).toBe("Belge ekleyin (PDF, Word, UDF, görüntü; birden çok seçebilirsiniz)");
    expect(attachHint(5, true, 2)).toBe("Belge ekleyin (PDF, Word, UDF, görüntü; en fazla 5, birden çok seçebilirsiniz)");
    expect(attachHint(5, true, 5)).toBe("En fazla 5 belge eklenebilir");
    expect(attachHint(1, false, 0)).toBe("PDF veya Word belgesi ekleyin");
  });

  it("progress while reading", () => {
    expect(progressText({ asama: "okuma" })).toBe("Doküman okunuyor");
    expect(progressText({ asama: "ocr", sayfa: 0, toplam: 12, cihaz: true })).toBe("Cihazda OCR hazırlanıyor");
    expect(progressText({ asama: "ocr", sayfa: 3, toplam: 12, cihaz: true })).toBe("Sayfa 3/12 cihazda okunuyor (OCR)…");
    expect(progressText({ asama: "ocr", sayfa: 0, toplam: 6, cihaz: false })).toBe("6 sayfa bulutta okunuyor (OCR)…");
  });
});
