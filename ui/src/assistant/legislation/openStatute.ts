// Which article the full page shows: set by an answer's statute chip, the pane and the saved list,
// read by the page. A window event asks the shell to show the page.
import { readItem, writeItem } from "../../data/storage";
import { emitWindowEvent } from "../../core/windowEvents";

export interface StatuteKey {
  lawCode: string;
  article: string;
}

const pageKey = "doravek:mevzuat-sayfasi";

export function openStatutePage(key: StatuteKey): void {
  writeItem("session", pageKey, JSON.stringify(key));
  emitWindowEvent("doravek:mevzuat-sayfasi", key);
}

export function statuteForPage(): StatuteKey | null {
  try {
    const key = JSON.parse(readItem("session", pageKey) ?? "null") as Partial<StatuteKey> | null;
    return key && typeof key.lawCode === "string" && typeof key.article === "string" ? { lawCode: key.lawCode, article: key.article } : null;
  } catch {
    return null;
  }
}
