// Keeps the browser history in step with the view: leaving the workspace pushes one entry, moving
// between full-page screens replaces it, and the back button always returns to the workspace.
import type { View } from "./views";

export interface HistorySync {
  viewChanged(previous: View, next: View): void;
  dispose(): void;
}

export function syncHistory(onBack: () => void, history: History = window.history): HistorySync {
  let ignoreNextPop = false;
  const onPop = () => {
    if (ignoreNextPop) {
      ignoreNextPop = false;
      return;
    }
    onBack();
  };
  window.addEventListener("popstate", onPop);
  return {
    viewChanged(previous, next) {
      if (previous === next) return;
      if (previous === "workspace") history.pushState({ doravekGorunum: next }, "");
      else if (next !== "workspace") history.replaceState({ doravekGorunum: next }, "");
      else if ((history.state as { doravekGorunum?: string } | null)?.doravekGorunum) {
        ignoreNextPop = true;
        history.back();
      }
    },
    dispose: () => window.removeEventListener("popstate", onPop),
  };
}
