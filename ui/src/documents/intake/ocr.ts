// How intake reaches the OCR dispatcher: loaded on first use, replaceable as a whole (tests that
// run where recognition cannot, and embedders with their own engine).
import type { OcrDurumu, OcrImage } from "../ocr";
import { DOKUMAN_OKUNUYOR } from "./messages";

export type { OcrDurumu, OcrImage };

export interface OcrDispatcher {
  ocrPages(images: OcrImage[], progress?: (state: OcrDurumu | null) => void): Promise<string>;
  sonOcrCihazdaMi(): boolean;
}

let replacement: OcrDispatcher | undefined;

/** Uses `dispatcher` for every later call; none restores the real one. */
export function setOcrDispatcher(dispatcher?: OcrDispatcher): void {
  replacement = dispatcher;
}

export async function ocrDispatcher(): Promise<OcrDispatcher> {
  return replacement ?? (await import("../ocr"));
}

/** What intake is doing, for the attachment area: reading, or recognising pages. */
export type IntakeProgress = { asama: "okuma" } | ({ asama: "ocr" } & OcrDurumu);

export function progressText(progress: IntakeProgress): string {
  if (progress.asama === "okuma") return DOKUMAN_OKUNUYOR;
  if (!progress.cihaz) return `${progress.toplam} sayfa bulutta okunuyor (OCR)…`;
  return progress.sayfa > 0 ? `Sayfa ${progress.sayfa}/${progress.toplam} cihazda okunuyor (OCR)…` : "Cihazda OCR hazırlanıyor";
}
