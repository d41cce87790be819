// Which decision the full page shows: set by the pane's "Tam sayfa" and by saved lists, read by
// the page. A window event asks the shell to show the page.
import { readItem, writeItem } from "../../data/storage";
import { emitWindowEvent } from "../../core/windowEvents";
import type { Decision } from "./api";

let current: Decision | null = null;
const pageKey = "doravek:karar-sayfasi";

export function openDecisionPage(decision: Decision): void {
  current = decision;
  writeItem("session", pageKey, decision.id);
  emitWindowEvent("doravek:karar-sayfasi", { id: decision.id });
}

export function decisionForPage(): { decision: Decision | null; id: string | null } {
  return { decision: current, id: current?.id ?? readItem("session", pageKey) };
}
