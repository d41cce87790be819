// Account standing: nothing while the account is in good standing, otherwise suspended or closed.
import { backend } from "../backend/client";

export type AccountStanding =
  | null
  | { durum: "askida"; neden?: string | null; askida_at?: string | null }
  | { durum: "kapatilacak"; kalici_at?: string | null; yasakli?: boolean };

let current: AccountStanding = null;
let currentJson = "null";
const listeners = new Set<(standing: AccountStanding) => void>();

export const hesapDurumuOku = (): AccountStanding => current;

export function hesapDurumunuDinle(listener: (standing: AccountStanding) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function publish(next: AccountStanding) {
  const json = JSON.stringify(next ?? null);
  if (json === currentJson) return;
  current = next;
  currentJson = json;
  listeners.forEach((listener) => listener(next));
}

export async function hesapDurumunuYenile(): Promise<AccountStanding> {
  const { data, error } = await backend.rpc("hesap_durumum");
  if (error) return current;
  const value = data && typeof data === "object" && "durum" in data ? (data as AccountStanding) : null;
  publish(value);
  return value;
}

/** Forgets the cached standing (at sign-out). */
export function hesapDurumunuUnut(): void {
  publish(null);
}

export const isBlocked = (standing: AccountStanding): boolean =>
  standing?.durum === "askida" || standing?.durum === "kapatilacak";
