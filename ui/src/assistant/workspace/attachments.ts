// The workspace's attached documents: one list per mode, and what a conversation turn takes of the
// conversation mode's list. Kept apart from the screen so the turn's share can be checked directly.
import type { TurnAttachments } from "../chat/chatSession";
import type { AttachmentRecord } from "../conversations/attachments";
import { type DocumentKind, type DocumentText, type WorkspaceMode, withAttachmentContext } from "../../engine/intake";

export type AttachmentSets = Record<WorkspaceMode, DocumentText[]>;

export const emptySets = (): AttachmentSets => ({ karar: [], mevzuat: [], dilekce: [], sozlesme: [], sohbet: [], karsilastir: [] });

/**
 * A turn carries every document of the list (new ones first, earlier ones with their note, within
 * the message budget) and names the ones new in this turn; afterwards all of them count as sent.
 * Null when nothing is attached.
 */
export function takeForTurn(documents: readonly DocumentText[]): { turn: TurnAttachments; documents: DocumentText[] } | null {
  if (!documents.length) return null;
  return {
    // The blocks alone: the question they follow is composed (and masked) with the rest of the query.
    turn: { text: withAttachmentContext("", documents), names: documents.filter((d) => !d.gonderildi).map((d) => d.name) },
    documents: documents.map((d) => (d.gonderildi ? d : { ...d, gonderildi: true })),
  };
}

/** With the name, the time of intake tells one attached document from another. */
export const documentKey = (document: Pick<DocumentText, "name" | "uploadedAt">): string => `${document.name}\u0000${document.uploadedAt}`;

/** A reopened conversation's stored list, all of it as already sent. */
export const restoredAsSent = (records: readonly AttachmentRecord[]): DocumentText[] =>
  records.map((r) => ({
    ...r,
    kind: r.kind as DocumentKind,
    text: typeof r.text === "string" ? r.text : "",
    truncated: r.truncated === true,
    uploadedAt: typeof r.uploadedAt === "number" ? r.uploadedAt : 0,
    gonderildi: true,
  }));
