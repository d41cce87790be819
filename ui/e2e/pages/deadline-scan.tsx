// A test page for the document deadline scan: the real engine, the real backend client and the
// real card, with the documents of a conversation driven from the test. "?bugun=YYYY-MM-DD" fixes
// today so that days left are stable.
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import "../../src/core/ui/theme.css";
import { backend } from "../../src/core/backend/client";
import type { Mode } from "../../src/core/shell/views";
import { ToastHost } from "../../src/core/ui/toasts";
import { loadEngine } from "../../src/engine";
import { DocumentDeadlines } from "../../src/practice/deadlines/DocumentDeadlines";
import { type ScanDocument, scanDocumentDeadlines } from "../../src/practice/deadlines/scan";
import { loadLegalData } from "../../src/practice/legalData/store";

let state: { documents: ScanDocument[]; mode: Mode } = { documents: [], mode: "sohbet" };
const listeners = new Set<() => void>();
const update = (next: Partial<typeof state>) => {
  state = { ...state, ...next };
  listeners.forEach((l) => l());
};
const subscribe = (l: () => void) => (listeners.add(l), () => void listeners.delete(l));

const fixedToday = new URLSearchParams(location.search).get("bugun");
const options = fixedToday ? { today: () => new Date(`${fixedToday}T12:00:00`) } : {};

function Page() {
  const { documents, mode } = useSyncExternalStore(subscribe, () => state);
  return (
    <main>
      <ul aria-label="Ekli belgeler">
        {documents.map((d, i) => (
          <li key={i}>{d.name}</li>
        ))}
      </ul>
      <DocumentDeadlines documents={documents} mode={mode} options={options} />
      <ToastHost />
    </main>
  );
}

const page = {
  async signIn(email: string, password: string) {
    const { error } = await backend.auth.signInWithPassword({ email, password });
    if (error) throw new Error(error.message);
  },
  attach: (document: ScanDocument) => update({ documents: [...state.documents, document] }),
  detachAll: () => update({ documents: [] }),
  setMode: (mode: Mode) => update({ mode }),
  scan: (document: ScanDocument) => scanDocumentDeadlines(document, options),
};
declare global {
  interface Window {
    deadlineScanPage?: typeof page;
  }
}

await loadEngine();
loadLegalData();
window.deadlineScanPage = page;
createRoot(document.getElementById("root")!).render(<Page />);
