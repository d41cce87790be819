// Test entry: document intake as the interface bundles it, handed to the page under test, with the
// attachment tray mounted on demand around a plain state holder.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import * as intake from "../../src/documents/intake/documentIntake";

function Tray({ mode }: { mode: intake.WorkspaceMode }) {
  const [documents, setDocuments] = useState<intake.DocumentText[]>([]);
  (window as unknown as { __trayDocuments: intake.DocumentText[] }).__trayDocuments = documents;
  return <intake.AttachmentTray mode={mode} documents={documents} onDocumentsChange={setDocuments} />;
}

function mountTray(mode: intake.WorkspaceMode): void {
  const host = document.createElement("div");
  document.body.append(host);
  createRoot(host).render(<Tray mode={mode} />);
}

Object.assign(window, { __intake: intake, __mountTray: mountTray });
