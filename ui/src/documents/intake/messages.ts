// The texts intake shows when a file cannot be read; callers show them unchanged.
export const MB = 1024 * 1024;
export const VARSAYILAN_AZAMI_BOYUT = 25 * MB;

/** 60000 → "60.000", the way Turkish writes whole numbers. */
const binlik = (n: number) => String(Math.round(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ".");

export const HATA = {
  cokBuyuk: (maxSize: number) => `Dosya çok büyük (en fazla ${Math.round(maxSize / MB)} MB).`,
  desteklenmiyor:
    "Sohbete ek olarak yalnız PDF, Word (DOCX/DOC), Excel (XLSX), UYAP (UDF), TIF, JPG/PNG ve düz metin dosyaları verilebilir. Diğer türleri müvekkil dosyasına belge olarak yükleyebilirsiniz.",
  pdfParolali: "Bu PDF parola korumalı. Parolasını kaldırıp (ya da parolasız bir kopyasını alıp) yeniden ekleyin.",
  pdfGecersiz: "Bu dosya geçerli bir PDF değil ya da yapısı bozuk.",
  pdfOkunamadi: "PDF dosyası okunamadı; eksik ya da bozuk olabilir.",
  taranmisPdf: "Bu PDF taranmış görüntü içeriyor ve metin okunamadı.",
  gorselOkunamadi: "Görsel okunamadı.",
  gorselCozulemedi: "Görsel çözümlenemedi (bozuk dosya olabilir).",
  goruntuIslenemedi: "Belge görüntüsü işlenemedi.",
  gorselCokBuyuk: (width: number, height: number, maxPixels: number) =>
    `Görsel çok büyük (${binlik(width)} × ${binlik(height)} piksel); en fazla ${Math.round(maxPixels / 1e6)} megapiksellik görseller okunabilir.`,
  tifCokBuyuk: (width: number, height: number, maxPixels: number) =>
    `TIF sayfası çok büyük (${binlik(width)} × ${binlik(height)} piksel); en fazla ${Math.round(maxPixels / 1e6)} megapiksellik sayfalar okunabilir.`,
  tifCozulemedi: "TIF dosyası çözülemedi (bozuk olabilir).",
  tifSayfaYok: "TIF dosyasında sayfa bulunamadı.",
  tifSayfasiIslenemedi: "TIF sayfası işlenemedi.",
  tifGoruntuYok: "TIF sayfaları görüntüye çevrilemedi.",
  tifOcrBos: "TIF taraması okunamadı (OCR boş döndü).",
  dilekceTuru: "Yalnız UDF, Word (DOCX/DOC), PDF ve düz metin dosyaları açılabilir.",
  dilekceOkunamadi: "Dosyanın metni okunamadı. Taranmış bir belgeyse daha net bir kopyasını deneyin.",
  belgeOkunamadi: "Belge okunamadı.",
} as const;

/** A failure whose message is meant for the user. */
export class IntakeError extends Error {
  override name = "IntakeError";
}

export const DOKUMAN_OKUNUYOR = "Doküman okunuyor";
