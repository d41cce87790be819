// Sign-out: the user's own (local scope, after a confirmation) and the forced one of a blocked
// account. While the sign-out marker is set the gate shows only a spinner.
import { session as sessionStore } from "../../data/storage";
import { backend } from "../backend/client";
import { setBannedHandler } from "../backend/serverError";
import { confirm } from "../ui/confirm";
import { hesapDurumunuUnut, hesapDurumunuYenile, isBlocked } from "./accountStanding";

const markerMs = 10_000;
let markerUntil = 0;
const markerListeners = new Set<() => void>();

export const signOutMarkerActive = (now = Date.now()): boolean => now < markerUntil;
export const onSignOutMarker = (listener: () => void) => {
  markerListeners.add(listener);
  return () => markerListeners.delete(listener);
};

type LocalCleanup = () => void | Promise<void>;
const cleanups: LocalCleanup[] = [];
/** Things that must not outlive the session on this device (held attachments, caches). */
export function onUserSignOut(cleanup: LocalCleanup): void {
  cleanups.push(cleanup);
}

export const frozenNoteKey = "doravek_dondurma_notu";

let forcing = false;
export async function forcedSignOut(reload: () => void = () => window.location.reload()): Promise<void> {
  if (forcing) return;
  forcing = true;
  try {
    if (isBlocked(await hesapDurumunuYenile())) return;
    sessionStore.set(frozenNoteKey, "1");
    await backend.auth.signOut({ scope: "local" });
    reload();
  } finally {
    forcing = false;
  }
}
setBannedHandler(() => void forcedSignOut());

/** Asks first; returns whether the user signed out. `after` is the shell's after-sign-out step. */
export async function userSignOut(after: () => void): Promise<boolean> {
  const sure = await confirm({
    title: "Çıkış yapılsın mı?",
    description: "Oturumunuz bu cihazda kapanır.",
    confirmLabel: "Çıkış yap",
  });
  if (!sure) return false;
  markerUntil = Date.now() + markerMs;
  markerListeners.forEach((listener) => listener());
  hesapDurumunuUnut();
  for (const cleanup of cleanups) {
    try {
      await cleanup();
    } catch {
      /* best effort */
    }
  }
  await backend.auth.signOut({ scope: "local" });
  after();
  return true;
}
