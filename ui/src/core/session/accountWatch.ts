// While signed in: re-read the account standing and the user every minute, on focus and when the
// page becomes visible, and on the account channel's closing broadcast; a vanished or banned
// account is signed out.
import { backend } from "../backend/client";
import { accountGone } from "./accountGone";
import { hesapDurumunuYenile } from "./accountStanding";
import { forcedSignOut, signOutMarkerActive } from "./signOut";

async function check() {
  if (signOutMarkerActive()) return;
  await hesapDurumunuYenile();
  const { error } = await backend.auth.getUser();
  if (error && accountGone(error)) await forcedSignOut();
}

export function watchAccount(userId: string): () => void {
  void hesapDurumunuYenile();
  const run = () => void check();
  const timer = setInterval(run, 60_000);
  const onVisible = () => document.visibilityState === "visible" && run();
  window.addEventListener("focus", run);
  document.addEventListener("visibilitychange", onVisible);
  const channel = backend.channel(`hesap:${userId}`).on("broadcast", { event: "hesap_kapandi" }, run).subscribe();
  return () => {
    clearInterval(timer);
    window.removeEventListener("focus", run);
    document.removeEventListener("visibilitychange", onVisible);
    void backend.removeChannel(channel);
  };
}
