// Which decision the full page shows: set by the pane's "Tam sayfa" and by saved lists, read by
// the page. A window event asks the shell to show the page.
import type { Decision } from "./api";

let current: Decision | null = null;

export function openDecisionPage(decision: Decision): void {
  current = decision;
  try {
    sessionStorage.setItem("doravek:karar-sayfasi", decision.id);
  } catch {
    /* storage unavailable: the page still has it in memory */
  }
  window.dispatchEvent(new CustomEvent("doravek:karar-sayfasi", { detail: { id: decision.id } }));
}

export function decisionForPage(): { decision: Decision | null; id: string | null } {
  let id: string | null = current?.id ?? null;
  try {
    id ??= sessionStorage.getItem("doravek:karar-sayfasi");
  } catch {
    /* none */
  }
  return { decision: current, id };
}
