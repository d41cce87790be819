// The shared update slot: every check stores its result (an update record or none) here and tells
// every subscriber, whether or not an update was found. The card and the settings row read it.
import type { UpdateRecord } from "../../bridge";
import { checkForUpdate } from "../../bridge";
import { session } from "../../data/storage";

export const postponedKey = "doravek.guncelleme_ertelendi";

export type AvailableUpdate = UpdateRecord & { available: true };
export type CheckOutcome = "var" | "yok" | "hata";

interface SessionStore {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
}

export interface UpdateStoreDeps {
  check: () => Promise<AvailableUpdate | null>;
  session: SessionStore;
  log: (line: string) => void;
}

export function createUpdateStore(deps: UpdateStoreDeps) {
  let slot: AvailableUpdate | null = null;
  const subscribers = new Set<() => void>();

  return {
    current: (): AvailableUpdate | null => slot,
    postponed: (): string | null => deps.session.get(postponedKey),
    postpone(version: string): void {
      deps.session.set(postponedKey, version);
    },
    subscribe(fn: () => void): () => void {
      subscribers.add(fn);
      return () => subscribers.delete(fn);
    },
    /** A manual check (the settings row) forgets a postponed version before telling subscribers. */
    async check({ manual = false }: { manual?: boolean } = {}): Promise<CheckOutcome> {
      let found: AvailableUpdate | null;
      try {
        found = await deps.check();
      } catch {
        deps.log("[guncelleme] kontrol edilemedi");
        return "hata";
      }
      slot = found;
      if (manual) deps.session.remove(postponedKey);
      for (const fn of [...subscribers]) fn();
      return found ? "var" : "yok";
    },
  };
}

export type UpdateStore = ReturnType<typeof createUpdateStore>;

export const updateStore: UpdateStore = createUpdateStore({
  check: checkForUpdate,
  session,
  log: (line) => console.warn(line),
});

/** The percentage shown while downloading; null while the length is unknown. */
export function downloadPercent(received: number, contentLength: number): number | null {
  if (!(contentLength > 0)) return null;
  return Math.min(100, Math.round((received * 100) / contentLength));
}

export type CardState = "yok" | "hazir" | "iniyor" | "hata";

/** What the card shows after a notification: a downloading card stays as it is. */
export function cardAfterNotify(
  state: CardState,
  shown: string | null,
  slot: AvailableUpdate | null,
  postponed: string | null,
): { state: CardState; version: string | null } {
  if (state === "iniyor") return { state, version: shown };
  if (slot && slot.version !== postponed) return { state: "hazir", version: slot.version };
  return { state, version: shown };
}
