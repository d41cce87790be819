// Handing a petition (or any file) to the UYAP browser extension, which places it on UYAP's
// document-sending screen; the lawyer presses send there. Messages go to and come from this page's
// own window and origin only, and the listener is removed whatever happens.
import { buildUdfBytes } from "../udf/container";
import { dilekceDosyaAdi } from "../udf/export";

export interface UyapDosya {
  uyapDosyaId: string;
  esasNo: string;
  mahkeme: string;
  ad: string;
}

export type UyapSonucu = { ok: true; uyapSekmesi: boolean; dosyaBagli: boolean } | { ok: false; hata: string };

const bosDosya: UyapDosya = { uyapDosyaId: "", esasNo: "", mahkeme: "", ad: "" };

/**
 * Reads a case file's UYAP details. Case files come with their own screen; until it is wired here
 * every hand-off goes without case details.
 */
export type UyapDosyaOkuyucu = (caseFileId: string) => Promise<UyapDosya | null>;
let dosyaOkuyucu: UyapDosyaOkuyucu = async () => null;
export function setUyapDosyaOkuyucu(okuyucu: UyapDosyaOkuyucu): void {
  dosyaOkuyucu = okuyucu;
}

const enAzSurum = [1, 7, 0];

/** Whether a version string is 1.7.0 or later, part by part as numbers, a missing part counting 0. */
export function surumYeterli(surum: string | null | undefined): boolean {
  if (!surum || !/^\d+(\.\d+)*$/.test(surum.trim())) return false;
  const parts = surum.trim().split(".").map(Number);
  for (let i = 0; i < enAzSurum.length; i++) {
    const p = parts[i] ?? 0;
    if (p !== enAzSurum[i]) return p > enAzSurum[i];
  }
  return true;
}

export const uyapGonderimDestekli = (): boolean =>
  typeof document !== "undefined" && surumYeterli(document.documentElement.getAttribute("data-doravek-uzanti"));

const cevapBeklemeMs = 6_000;

function base64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

async function dosyaBilgisi(caseFileId: string | null | undefined): Promise<UyapDosya> {
  if (!caseFileId) return bosDosya;
  try {
    return (await dosyaOkuyucu(caseFileId)) ?? bosDosya;
  } catch {
    return bosDosya;
  }
}

/** Gives the file to the extension and waits (6 s at most) for its receipt. */
export async function uyapaDosyaGonder(ad: string, bytes: Uint8Array, mime: string, caseFileId?: string | null): Promise<UyapSonucu> {
  const dosya = await dosyaBilgisi(caseFileId);
  const id = crypto.randomUUID();
  return new Promise<UyapSonucu>((resolve) => {
    let timer: ReturnType<typeof setTimeout>;
    const bitir = (sonuc: UyapSonucu) => {
      window.removeEventListener("message", dinle);
      clearTimeout(timer);
      resolve(sonuc);
    };
    function dinle(event: MessageEvent) {
      if (event.source !== window || event.origin !== window.location.origin) return;
      const m = event.data as Record<string, unknown> | null;
      if (!m || m.source !== "doravekai-uzanti" || m.type !== "uyap-gonderilecek-alindi" || m.id !== id) return;
      if (m.ok === true) bitir({ ok: true, uyapSekmesi: m.uyapSekmesi === true, dosyaBagli: !!(dosya.uyapDosyaId || dosya.esasNo) });
      else bitir({ ok: false, hata: typeof m.hata === "string" && m.hata ? m.hata : "Eklenti dilekçeyi alamadı." });
    }
    window.addEventListener("message", dinle);
    timer = setTimeout(() => bitir({ ok: false, hata: "Eklenti cevap vermedi. Sayfayı yenileyip tekrar deneyin." }), cevapBeklemeMs);
    window.postMessage(
      { source: "doravekai-app", type: "uyap-gonderilecek", evrak: { id, ad, udfB64: base64(bytes), mime, dosya } },
      window.location.origin,
    );
  });
}

/** A petition as a UDF file, named after its title, case number and today. */
export async function uyapaGonderimeHazirla(text: string, caseFileId?: string | null): Promise<UyapSonucu> {
  const dosya = await dosyaBilgisi(caseFileId);
  return uyapaDosyaGonder(dilekceDosyaAdi(text, dosya.esasNo || null), buildUdfBytes(text), "application/octet-stream", caseFileId);
}
