// The user's starred decisions, shared by the list's stars, the pane and the sidebar. One load per
// sign-in; starring is optimistic and rolled back on failure.
import { useSyncExternalStore } from "react";
import { backend } from "../../core/backend/client";
import { showToast } from "../../core/ui/toasts";
import { listSavedDecisions, saveDecision, unsaveDecision, type SavedDecision } from "./api";

let rows: SavedDecision[] = [];
let owner = "";

/** The signed-in user the list was read for; rows of others are colleagues' office shares. */
export const savedDecisionsOwner = () => owner;
let loaded: Promise<void> | null = null;
const listeners = new Set<() => void>();
const publish = () => listeners.forEach((l) => l());

export function reloadSavedDecisions(): Promise<void> {
  loaded = Promise.all([listSavedDecisions(), backend.auth.getSession()])
    .then(([list, session]) => {
      owner = session.data.session?.user.id ?? "";
      rows = list;
      publish();
    })
    .catch((error) => console.warn("[kararlar] kayıtlılar okunamadı", error instanceof Error ? error.message : error));
  return loaded;
}

export function useSavedDecisions(): SavedDecision[] {
  if (!loaded) void reloadSavedDecisions();
  return useSyncExternalStore(
    (l) => (listeners.add(l), () => listeners.delete(l)),
    () => rows,
  );
}

export const isStarred = (list: SavedDecision[], decisionId: string) => list.some((r) => r.decision_id === decisionId);

export async function toggleStar(decision: SavedDecision["decision"]): Promise<void> {
  const before = rows;
  const starred = isStarred(rows, decision.id);
  rows = starred
    ? rows.filter((r) => r.decision_id !== decision.id)
    : [{ id: `tmp-${decision.id}`, decision_id: decision.id, case_file_id: null, notes: null, created_at: new Date().toISOString(), visibility: "private", user_id: "", decision }, ...rows];
  publish();
  try {
    if (starred) await unsaveDecision(decision.id);
    else await saveDecision(decision.id);
    await reloadSavedDecisions();
  } catch (error) {
    rows = before;
    publish();
    console.warn("[kararlar] yıldız yazılamadı", error instanceof Error ? error.message : error);
    showToast("Karar kaydedilemedi. Tekrar deneyin.");
  }
}
