// The texts of the comparison's progress steps and of its results.
import type { ComparisonSummary } from "../../engine/comparison";
import type { DocumentText } from "../../engine/intake";

export const texts = {
  oldLabel: "Eski belge",
  newLabel: "Yeni belge",
  pick: "Dosya seçin",
  pickHint: "PDF, Word, UDF veya tarama (JPG/PNG)",
  remove: "Kaldır",
  start: "Karşılaştır",
  readingOld: "Eski belge okunuyor",
  readingNew: "Yeni belge okunuyor",
  computing: "Farklar hesaplanıyor",
  working: "Belgeler karşılaştırılıyor",
  noText: "Metin çıkarılamadı.",
  bothBlank: "Belgelerden metin çıkarılamadı. PDF taranmış görüntü olabilir veya belgeler boş.",
  title: "Belge karşılaştırma",
  save: "Kaydet",
  saved: "Kayıtlı",
  emptySide: "Belge boş görünüyor.",
  identical: "İki belge arasında fark bulunamadı, içerik aynı.",
} as const;

export const accept =
  ".pdf,.docx,.doc,.xlsx,.udf,.jpg,.jpeg,.png,.webp,application/pdf,application/vnd.openxmlformats-officedocument.wordprocessingml.document,image/jpeg,image/png,image/webp";

/** The pause after each step, so that each one can be read. */
export const stepPauseMs = 280;

const previewLength = 320;

/** What a finished reading step shows: the page count when paged and the start of the text. */
export function readingDetail(document: Pick<DocumentText, "text" | "pages">): string[] {
  const collapsed = document.text.replace(/\s+/g, " ").trim();
  const preview = !collapsed ? texts.noText : collapsed.length > previewLength ? `${collapsed.slice(0, previewLength)}…` : collapsed;
  return document.pages ? [`${document.pages} sayfa`, preview] : [preview];
}

export function resultDetail(summary: ComparisonSummary): string[] {
  const { added: a, removed: r, changed: c } = summary;
  return [`${a + r + c} değişiklik`, `${c} madde değişti, ${a} eklendi, ${r} çıkarıldı.`];
}

/** Said when a document went past the clause limit: the rest was not compared. */
export const cutNotice = (limit: number): string =>
  `Belgeler uzun olduğu için yalnız ilk ${limit.toLocaleString("tr-TR")} paragraf karşılaştırıldı; kalanı karşılaştırılmadı.`;

/** "No difference" for a cut comparison speaks only of the compared part. */
export const cutIdentical = (limit: number): string =>
  `Karşılaştırılan ilk ${limit.toLocaleString("tr-TR")} paragrafta fark bulunamadı; belgelerin kalanı karşılaştırılmadı.`;
