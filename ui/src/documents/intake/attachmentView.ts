// The texts of the attachment area: chips, the counter, the attach button's hints, and the picker's
// accept list. Kept apart from the component so they can be checked without a page.
import type { DocumentText } from "../../engine/intake";

export const COMPOSER_KABUL =
  ".pdf,.docx,.doc,.xlsx,.udf,.jpg,.jpeg,.png,.webp,application/pdf,application/vnd.openxmlformats-officedocument.wordprocessingml.document,image/jpeg,image/png,image/webp";

export const KIRPILDI = "kırpıldı";
export const KIRPILDI_IPUCU = "Belge çok uzun olduğu için yalnız ilk kısmı dikkate alınıyor";

/** "{name}", "{KB} KB" and " · {P} sayfa" when paged. */
export function chipDetail(document: DocumentText): string {
  const kb = `${Math.round(document.size / 1024)} KB`;
  return document.pages != null ? `${kb} · ${document.pages} sayfa` : kb;
}

/** "{n}/{max}" when the caller fixes a maximum, else "{n} belge". */
export const counterText = (count: number, fixedMax?: number): string =>
  fixedMax != null ? `${count}/${fixedMax}` : `${count} belge`;

export const maxHint = (max: number): string => `En fazla ${max} belge eklenebilir`;

export function attachHint(max: number, fixedMax: boolean, count: number): string {
  if (count >= max) return maxHint(max);
  if (max === 1) return "PDF veya Word belgesi ekleyin";
  return `Belge ekleyin (PDF, Word, UDF, görüntü; ${fixedMax ? `en fazla ${max}, ` : ""}birden çok seçebilirsiniz)`;
}
