// Personal-data masking for everything that leaves the machine for a language model. One map per
// signed-in user, shared by every call; `maskePaketi()` makes the session of one server call.
import type { SupabaseClient } from "@supabase/supabase-js";
import { Masker } from "../../engine/masking";
import { MaskeHaritasi, type TarafAdlari } from "./mapStore";
import { maskePaketiKur, type MaskePaketi } from "./maskingSession";
import { kayitliKullanici, maskeAcik } from "./preference";

export { PII_TERCIH_ANAHTARI, maskeAcik } from "./preference";
export { MaskeHaritasi, HARITA_SATIR_SINIRI, type TarafAdlari } from "./mapStore";
export type { MaskePaketi, MesajGecmisi, SarilmisIsleyici, WireEvent } from "./maskingSession";

// The client module is imported on first use, so that importing masking does not create the
// backend client (tests of the modules that mask run without one).
const harita = new MaskeHaritasi({
  backend: (): Promise<SupabaseClient> => import("../backend/client").then((m) => m.backend),
  kullanici: kayitliKullanici,
});

/** Loads the signed-in user's map (once per user id). */
export const maskeHaritasiniYukle = (): Promise<void> => harita.yukle();

/** Sends the new entries to the backend and takes over the placeholders it holds. */
export const maskeSenkron = (): Promise<void> => harita.senkron();

/** Learns the parties of a case file as names to mask, then synchronises. */
export async function maskeAdlariniAyarla(_caseFileId: string | null | undefined, adlar: TarafAdlari): Promise<void> {
  if (!maskeAcik()) return;
  await harita.adlariAyarla(adlar);
}

/** The text as it would be sent, for showing the user before sending. */
export async function maskeliOnizleme(_caseFileId: string | null | undefined, text: string, adlar?: TarafAdlari): Promise<string> {
  if (!maskeAcik()) return text;
  return harita.onizleme(text, adlar);
}

/**
 * A text masked by a masker of its own, whatever the user's masking preference: for texts that go
 * to people rather than to a model (feedback), where nothing is ever restored.
 */
export function kaliciMaskele(text: string): string {
  const masker = new Masker();
  try {
    return masker.gizle(text).text;
  } finally {
    masker.birak();
  }
}

/** The masking session of one server call. */
export function maskePaketi(): MaskePaketi {
  const aktif = maskeAcik();
  if (aktif) void harita.yukle();
  return maskePaketiKur({
    aktif,
    masker: () => harita.masker(),
    akisAc: () => harita.akisAc(),
    senkron: () => void harita.senkron(),
  });
}

/**
 * A session over a masker of its own, for the petition-style samples: what it masks never enters
 * the user's map. `birak` frees it.
 */
export function ozelMaskePaketi(): MaskePaketi & { birak: () => void } {
  const aktif = maskeAcik();
  const masker = aktif ? new Masker() : undefined;
  let streams = 0;
  let released = false;
  const free = () => {
    if (released && streams === 0) masker?.birak();
  };
  const paket = maskePaketiKur({
    aktif,
    masker: () => masker!,
    akisAc: () => {
      streams += 1;
      return {
        masker: masker!,
        kapat: () => {
          streams -= 1;
          free();
        },
      };
    },
  });
  return Object.assign(paket, {
    birak: () => {
      if (released) return;
      released = true;
      free();
    },
  });
}
