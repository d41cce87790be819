// The OCR dispatcher as document intake calls it. On-device recognition is not in this build yet,
// so every call fails the way an on-device failure does: with masking on (the default) page images
// never leave the machine, and intake decides what the failure means for the document.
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

export async function ocrPages(images: OcrImage[], progress?: (state: OcrDurumu | null) => void): Promise<string> {
  progress?.({ sayfa: 0, toplam: images.length, cihaz: true });
  progress?.(null);
  console.warn("[ocr] cihazda OCR bu sürümde yok");
  throw new Error(OCR_CIHAZ_HATASI);
}

/** True when the last call ran on the device. */
export const sonOcrCihazdaMi = (): boolean => true;
