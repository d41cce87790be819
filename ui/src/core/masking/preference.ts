// Whether masking is on, read from the stored session's user record: no network call, so that
// every masking session can decide at once.
import { readItem } from "../../data/storage";
import { authStorageKey } from "../config";

/** The user-metadata key of the masking switch. */
export const PII_TERCIH_ANAHTARI = "pii_mask";

/** The signed-in user as the stored session holds it. */
export interface KayitliKullanici {
  id: string;
  metadata: Record<string, unknown>;
}

interface StoredSession {
  user?: { id?: unknown; user_metadata?: unknown } | null;
}

// Every masking call asks for the user; the stored session is parsed again only when it changed.
let lastStored: string | null = null;
let lastUser: KayitliKullanici | undefined;

/** The user of the session the authentication client keeps in local storage, if any. */
export function kayitliKullanici(): KayitliKullanici | undefined {
  const stored = readItem("local", authStorageKey());
  if (stored === lastStored) return lastUser;
  lastStored = stored;
  try {
    lastUser = kullaniciOku(stored === null ? undefined : (JSON.parse(stored) as StoredSession));
  } catch {
    lastUser = undefined;
  }
  return lastUser;
}

export function kullaniciOku(stored: StoredSession | null | undefined): KayitliKullanici | undefined {
  const user = stored?.user;
  if (!user || typeof user.id !== "string" || !user.id) return undefined;
  const metadata = user.user_metadata && typeof user.user_metadata === "object" ? (user.user_metadata as Record<string, unknown>) : {};
  return { id: user.id, metadata };
}

/**
 * Masking is on unless the user switched it off. The settings screen stores the switch as a
 * boolean; "off" is the text form, so both count.
 */
export function maskeAcik(kullanici: KayitliKullanici | undefined = kayitliKullanici()): boolean {
  const value = kullanici?.metadata[PII_TERCIH_ANAHTARI];
  return value !== "off" && value !== false;
}
