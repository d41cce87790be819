// The OCR dispatcher. Which engine reads a scan follows the masking switch: while masking is on,
// page images never leave the machine and recognition runs on the device, with no fallback to the
// backend even when it fails; with masking off the images go to the backend's OCR function.
import { callServerFunctionJson } from "../../core/backend/serverFunction";
import { maskeAcik } from "../../core/masking/preference";

export interface OcrImage {
  /** Base64 JPEG without the data-URL prefix. */
  data: string;
  mime: "image/jpeg";
}

/** Progress of one call: the page being read (0 while preparing), the images in the call, where. */
export interface OcrDurumu {
  sayfa: number;
  toplam: number;
  cihaz: boolean;
}

export const OCR_CIHAZ_HATASI =
  "Taranmış belge cihazda okunamadı. Kişisel veri maskesi açıkken görüntü buluta gönderilmez; tekrar deneyin ya da Ayarlar > Verilerim bölümünden maskeyi kapatıp bulut OCR kullanın.";
export const OCR_BULUT_HATASI =
  "Taranmış belge okunamadı (metin tanıma başarısız). Giriş yaptığınızdan emin olun ve tekrar deneyin.";
export const OCR_METIN_YOK = "Belgeden metin okunamadı.";

let durum: OcrDurumu | null = null;
const dinleyiciler = new Set<(state: OcrDurumu | null) => void>();
let sonCihaz = true;

export const ocrDurumuOku = (): OcrDurumu | null => durum;

/** Every change of the progress state reaches `listener`; the result removes it. */
export function ocrDurumunuDinle(listener: (state: OcrDurumu | null) => void): () => void {
  dinleyiciler.add(listener);
  return () => void dinleyiciler.delete(listener);
}

/** True when the last call ran on the device. */
export const sonOcrCihazdaMi = (): boolean => sonCihaz;

function yayinla(state: OcrDurumu | null, progress?: (state: OcrDurumu | null) => void): void {
  durum = state;
  for (const listener of [...dinleyiciler]) {
    try {
      listener(state);
    } catch (error) {
      console.warn("[ocr] dinleyici hatası", error);
    }
  }
  progress?.(state);
}

/** Text of the page images, or a failure with the Turkish message to show. */
export async function ocrPages(images: OcrImage[], progress?: (state: OcrDurumu | null) => void): Promise<string> {
  const toplam = images.length;
  if (maskeAcik()) {
    sonCihaz = true;
    try {
      const { cihazdaOcr } = await import("./ocrCihaz");
      yayinla({ sayfa: 0, toplam, cihaz: true }, progress);
      return await cihazdaOcr(images, (sayfa) => yayinla({ sayfa, toplam, cihaz: true }, progress));
    } catch (error) {
      console.warn("[ocr] cihazda OCR başarısız", error instanceof Error ? error.message : error);
      throw new Error(OCR_CIHAZ_HATASI);
    } finally {
      yayinla(null, progress);
    }
  }

  sonCihaz = false;
  yayinla({ sayfa: 0, toplam, cihaz: false }, progress);
  let answer: { text?: unknown; error?: unknown };
  try {
    answer = await callServerFunctionJson<{ text?: unknown; error?: unknown }>("morun-ocr", { images });
  } catch (error) {
    console.warn("[ocr] bulut OCR başarısız", error instanceof Error ? error.message : error);
    throw new Error(OCR_BULUT_HATASI);
  } finally {
    yayinla(null, progress);
  }
  if (typeof answer?.text !== "string") {
    throw new Error(typeof answer?.error === "string" && answer.error ? answer.error : OCR_METIN_YOK);
  }
  return answer.text;
}
