// The drafting request as the application runs it: the backend client's token and recovery table,
// the request's own masking session, the device's clock and network state.
import { backend, requestToken } from "../../core/backend/client";
import { isConnectionDrop, postServerFunction } from "../../core/backend/serverFunction";
import type { MaskePaketi } from "../../core/masking/maskingSession";
import type { DraftDeps } from "./draftRequest";

export function applicationDraftDeps(maske: MaskePaketi, audit?: () => void): DraftDeps {
  return {
    post: async (body, signal) => postServerFunction("morun-dilekce", body, await requestToken(), signal),
    isConnectionDrop,
    takeRecovered: async (isId) => {
      const { data, error } = await backend.from("sohbet_kurtarma").select("metin,veri").eq("mesaj_id", isId).maybeSingle();
      if (error || !data) return null;
      await backend.from("sohbet_kurtarma").delete().eq("mesaj_id", isId);
      return data as { metin: string | null; veri: unknown };
    },
    restore: (text) => maske.geriCevir(text),
    offline: () => typeof navigator !== "undefined" && navigator.onLine === false,
    now: () => Date.now(),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    audit,
  };
}
