// The user's starred articles, shared by the search list, the pane, the full page and the sidebar.
// One load per interface start; starring is optimistic and rolled back on failure.
import { useSyncExternalStore } from "react";
import { backend } from "../../core/backend/client";
import { showToast } from "../../core/ui/toasts";
import { listSavedStatutes, saveStatute, unsaveStatute, type SavedStatute, type Statute } from "./api";

let rows: SavedStatute[] = [];
let owner = "";
let loaded: Promise<void> | null = null;
const listeners = new Set<() => void>();
const publish = () => listeners.forEach((l) => l());

/** The signed-in user the list was read for; rows of others are colleagues' office shares. */
export const savedStatutesOwner = () => owner;

export function reloadSavedStatutes(): Promise<void> {
  loaded = Promise.all([listSavedStatutes(), backend.auth.getSession()])
    .then(([list, session]) => {
      owner = session.data.session?.user.id ?? "";
      rows = list;
      publish();
    })
    .catch((error) => console.warn("[mevzuat] kayıtlı maddeler okunamadı", error instanceof Error ? error.message : error));
  return loaded;
}

export function useSavedStatutes(): SavedStatute[] {
  if (!loaded) void reloadSavedStatutes();
  return useSyncExternalStore(
    (l) => (listeners.add(l), () => listeners.delete(l)),
    () => rows,
  );
}

/** Only the user's own star counts as saved; a colleague's office share is not theirs to remove. */
export const isStatuteSaved = (list: SavedStatute[], statuteId: string) =>
  list.some((r) => r.statute_id === statuteId && (r.user_id === "" || r.user_id === owner));

export async function toggleStatuteStar(statute: Pick<Statute, "id" | "law_code" | "article_number" | "law_name" | "title">): Promise<void> {
  const before = rows;
  const saved = isStatuteSaved(rows, statute.id);
  rows = saved
    ? rows.filter((r) => !(r.statute_id === statute.id && (r.user_id === "" || r.user_id === owner)))
    : [{ id: `tmp-${statute.id}`, statute_id: statute.id, visibility: "private", user_id: "", created_at: new Date().toISOString(), statutes: statute }, ...rows];
  publish();
  try {
    if (saved) await unsaveStatute(statute.id);
    else await saveStatute(statute.id);
    await reloadSavedStatutes();
  } catch (error) {
    rows = before;
    publish();
    console.warn("[mevzuat] yıldız yazılamadı", error instanceof Error ? error.message : error);
    showToast("Madde kaydedilemedi. Tekrar deneyin.");
  }
}
