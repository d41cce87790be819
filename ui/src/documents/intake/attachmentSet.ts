// A workspace mode's attached documents: adding files (one after another), duplicates, the
// per-message maximum, eviction of the earliest sent documents, and marking them sent.
import { loadEngine } from "../../engine";
import {
  type DocumentText,
  type WorkspaceMode,
  admitToSet,
  attachmentSetMessage,
  evictFromSet,
} from "../../engine/intake";
import { extractFile } from "./extract";
import type { ExtractOptions, IntakeFile } from "./file";

export interface AddResult {
  documents: DocumentText[];
  /** Newly read documents still in the set (offered to the deadline scan by the caller). */
  added: DocumentText[];
  /** The mode's one message, empty when every file went in. */
  message: string;
}

export type Reader = (file: IntakeFile, options?: ExtractOptions) => Promise<DocumentText>;

export async function addFilesToSet(
  current: readonly DocumentText[],
  files: readonly IntakeFile[],
  mode: WorkspaceMode,
  options: { read?: Reader; onProgress?: ExtractOptions["onProgress"] } = {},
): Promise<AddResult> {
  await loadEngine();
  const read = options.read ?? extractFile;
  let documents = [...current];
  const added: DocumentText[] = [];
  const failures: string[] = [];
  let skipped = 0;
  for (const file of files) {
    const admission = admitToSet(documents, file.name, file.size, mode);
    if (admission.kind === "skip") {
      skipped++;
      continue;
    }
    if (admission.kind === "present") continue;
    if (admission.kind === "resend") {
      const again = { ...documents[admission.index], gonderildi: false };
      documents = [...documents.slice(0, admission.index), ...documents.slice(admission.index + 1), again];
      continue;
    }
    let document: DocumentText;
    try {
      document = await read(file, { onProgress: options.onProgress });
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : "okunamadı";
      failures.push(`${file.name}: ${message}`);
      continue;
    }
    documents.push(document);
    added.push(document);
    const evicted = new Set(evictFromSet(documents, mode));
    if (evicted.size) documents = documents.filter((_, i) => !evicted.has(i));
  }
  return {
    documents,
    added: added.filter((d) => documents.includes(d)),
    message: attachmentSetMessage(failures, skipped, mode),
  };
}

/** After a message goes out every unsent document of the mode counts as sent. */
export const markSent = (documents: readonly DocumentText[]): DocumentText[] =>
  documents.map((d) => (d.gonderildi ? d : { ...d, gonderildi: true }));
