// The UDF container: a ZIP archive whose content.xml holds the document. Reading takes the first
// entry (in archive order) whose name ends with "content.xml" in any folder, whatever else the
// archive holds; writing puts that one entry, deflated at level 6.
import { Unzip, UnzipInflate, unzipSync, zipSync, strToU8, strFromU8 } from "fflate";
import { buildUdfContentXml, udfContentText } from "../../engine/udf";
import { UDF_AYARLARI, type UdfAyarlari } from "./settings";

export const UDF_HATALARI = {
  bozukArsiv: "UDF dosyası açılamadı (bozuk arşiv olabilir).",
  icerikYok: "UDF dosyası okunamadı (dosya bozuk olabilir).",
  metinYok: "UDF içeriği okunamadı.",
  cokBuyuk: (mb: number) => `UDF dosyası çok büyük: açılmış içeriği ${mb} MB sınırını aşıyor.`,
} as const;

export class UdfHatasi extends Error {}

const isContentXml = (name: string) => name.toLowerCase().endsWith("content.xml");

// Archives are fed to the inflater in small slices, so a hostile entry can never grow past the cap
// by more than one slice's worth before it is stopped.
const SLICE = 16 * 1024;

/** The content.xml bytes of a UDF file, inflated within the size cap. */
export function readUdfContentXml(bytes: Uint8Array, ayarlar: UdfAyarlari = UDF_AYARLARI): Uint8Array {
  // The central directory names the entries in archive order; reading it also rejects what is not
  // a ZIP at all. Nothing is inflated here.
  let chosen: { name: string; originalSize: number } | undefined;
  try {
    unzipSync(bytes, {
      filter: (entry) => {
        if (!chosen && isContentXml(entry.name)) chosen = { name: entry.name, originalSize: entry.originalSize };
        return false;
      },
    });
  } catch {
    throw new UdfHatasi(UDF_HATALARI.bozukArsiv);
  }
  if (!chosen) throw new UdfHatasi(UDF_HATALARI.icerikYok);
  const cap = ayarlar.azamiAcilmisBayt;
  const tooBig = () => new UdfHatasi(UDF_HATALARI.cokBuyuk(Math.round(cap / (1024 * 1024))));
  if (chosen.originalSize > cap) throw tooBig();

  // The declared size may lie: the entry is inflated as a stream and its real size counted.
  const parts: Uint8Array[] = [];
  let size = 0;
  let over = false;
  let failed = false;
  let done = false;
  let started = false;
  const unzip = new Unzip((file) => {
    if (started || file.name !== chosen!.name) return;
    started = true;
    file.ondata = (error, data, final) => {
      if (error) {
        failed = true;
        return;
      }
      if (over) return;
      size += data.length;
      if (size > cap) {
        over = true;
        file.terminate();
        return;
      }
      parts.push(data);
      if (final) done = true;
    };
    file.start();
  });
  unzip.register(UnzipInflate);
  try {
    for (let at = 0; at < bytes.length && !over && !failed && !done; at += SLICE) {
      unzip.push(bytes.subarray(at, Math.min(at + SLICE, bytes.length)), at + SLICE >= bytes.length);
    }
  } catch {
    failed = true;
  }
  if (over) throw tooBig();
  if (failed || !done) throw new UdfHatasi(UDF_HATALARI.bozukArsiv);
  const out = new Uint8Array(size);
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

/** A UDF file's text for the assistant; throws a UdfHatasi with the Turkish message. */
export function extractUdfText(bytes: Uint8Array, ayarlar: UdfAyarlari = UDF_AYARLARI): string {
  const xml = strFromU8(readUdfContentXml(bytes, ayarlar));
  try {
    return udfContentText(xml);
  } catch {
    throw new UdfHatasi(UDF_HATALARI.metinYok);
  }
}

/** The UDF file bytes of a petition: one deflated entry, "content.xml". */
export function buildUdfBytes(text: string): Uint8Array {
  return zipSync({ "content.xml": [strToU8(buildUdfContentXml(text)), { level: 6 }] });
}
