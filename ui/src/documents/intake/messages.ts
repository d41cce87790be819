// The texts intake shows when a file cannot be read; callers show them unchanged.
export const MB = 1024 * 1024;
export const VARSAYILAN_AZAMI_BOYUT = 25 * MB;

export const HATA = {
  cokBuyuk: (maxSize: number) => `Dosya çok büyük (en fazla ${Math.round(maxSize / MB)} MB).`,
  desteklenmiyor:
    "Sohbete ek olarak yalnız PDF, Word (DOCX/DOC), Excel (XLSX), UYAP (UDF), TIF, JPG/PNG ve düz metin dosyaları verilebilir. Diğer türleri müvekkil dosyasına belge olarak yükleyebilirsiniz.",
  taranmisPdf: "Bu PDF taranmış görüntü içeriyor ve metin okunamadı.",
  gorselOkunamadi: "Görsel okunamadı.",
  gorselCozulemedi: "Görsel çözümlenemedi (bozuk dosya olabilir).",
  goruntuIslenemedi: "Belge görüntüsü işlenemedi.",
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
