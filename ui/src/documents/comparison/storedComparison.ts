// A comparison kept as a conversation row of mode "karsilastir": both documents' names and texts
// and the summary in `last_filters`, `savedComparison` once the user saved it. The rows themselves
// are recomputed from the texts when the comparison is opened again.
import { createChat, updateChat, type ChatRow } from "../../assistant/conversations/store";
import { backend } from "../../core/backend/client";
import type { ComparisonSummary } from "../../engine/comparison";

export interface StoredComparison {
  oldName: string;
  newName: string;
  oldText: string;
  newText: string;
  summary: ComparisonSummary;
  savedComparison: boolean;
}

export const comparisonLabel = (oldName: string, newName: string): string => `${oldName} ↔ ${newName}`;

// Conversation titles are cut to 60 characters.
const titleOf = (oldName: string, newName: string): string => comparisonLabel(oldName, newName).slice(0, 60);

export const messages = {
  failed: "Belgeler karşılaştırılamadı.",
  unreadable: "Karşılaştırma verisi okunamadı.",
} as const;

/** Creates the conversation row of a new comparison; returns its id. */
export async function storeComparison(comparison: Omit<StoredComparison, "savedComparison">, caseFileId?: string | null): Promise<string> {
  const row = await createChat({ mode: "karsilastir", title: titleOf(comparison.oldName, comparison.newName), caseFileId: caseFileId ?? null });
  const stored = await updateChat(row.id, {
    last_query: comparisonLabel(comparison.oldName, comparison.newName),
    last_filters: { ...comparison, savedComparison: false },
  });
  if (!stored) throw new Error(messages.failed);
  return row.id;
}

/** Marks a stored comparison saved (it then appears under "Kayıtlı Karşılaştırmalar"). */
export async function saveComparison(chatId: string, comparison: StoredComparison): Promise<void> {
  const ok = await updateChat(chatId, { last_filters: { ...comparison, savedComparison: true } });
  if (!ok) throw new Error(messages.failed);
}

/** The comparison kept in a conversation row, or null when the row does not hold one. */
export function comparisonFromRow(row: Pick<ChatRow, "last_filters">): StoredComparison | null {
  const f = row.last_filters;
  if (!f || typeof f.oldText !== "string" || typeof f.newText !== "string") return null;
  const summary = (f.summary ?? {}) as Partial<ComparisonSummary>;
  return {
    oldName: typeof f.oldName === "string" ? f.oldName : "",
    newName: typeof f.newName === "string" ? f.newName : "",
    oldText: f.oldText,
    newText: f.newText,
    summary: { added: Number(summary.added) || 0, removed: Number(summary.removed) || 0, changed: Number(summary.changed) || 0 },
    savedComparison: f.savedComparison === true,
  };
}

/** Reads the comparison of a stored conversation; fails with "Karşılaştırma verisi okunamadı." when it holds none. */
export async function readComparison(chatId: string): Promise<StoredComparison> {
  const { data, error } = await backend.from("chats").select("last_filters").eq("id", chatId).maybeSingle();
  if (error) throw new Error(error.message);
  const comparison = data ? comparisonFromRow(data as Pick<ChatRow, "last_filters">) : null;
  if (!comparison) throw new Error(messages.unreadable);
  return comparison;
}
