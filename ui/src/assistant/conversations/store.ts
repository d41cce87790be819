// Conversation storage in the backend: conversations, their messages, case-file links, the
// recovery table and search snapshots. Writes never stop the interface: a failed write is logged
// and the user is warned at most once every 30 seconds that history could not be saved.
import { backend } from "../../core/backend/client";
import { logAction } from "../../core/backend/telemetry";
import { showToast } from "../../core/ui/toasts";
import type { Mode } from "../../core/shell/views";
import {
  chatTitle,
  hasLeftoverPlaceholder,
  healCandidates,
  healRows,
  messageFromRow,
  rotateDraftVersions,
  searchSignature,
  slimSnapshot,
  type MessageRow,
  type RescuedEntry,
  type StoredMessage,
} from "../../engine/conversation";

export interface ChatRow {
  id: string;
  mode: Mode;
  title: string | null;
  case_file_id: string | null;
  last_query: string | null;
  last_filters: Record<string, unknown> | null;
  updated_at: string;
  deleted_at: string | null;
}

export interface ChatListEntry {
  id: string;
  title: string | null;
  mode: Mode;
  updated_at: string;
}

/** Restores placeholders of texts read back from the server (the masking session's `geriCevir`). */
export type Restorer = (text: string) => string;

const saveWarning =
  "Son işleminiz Geçmiş'e kaydedilemedi. Bağlantınızı kontrol edin; işlem ekranda duruyor ama sonradan açıldığında görünmeyebilir.";
const saveWarningGapMs = 30_000;
const retryDelayMs = 1_200;
let lastWarningAt = -Infinity;

/** Logs a failed write and warns the user, at most once per 30 seconds. */
export function reportWriteFailure(what: string, error?: unknown): void {
  console.warn(`[chats] ${what} yazılamadı`, error instanceof Error ? error.message : (error ?? ""));
  const now = Date.now();
  if (now - lastWarningAt < saveWarningGapMs) return;
  lastWarningAt = now;
  showToast(saveWarning, { kind: "warn", durationMs: 8000 });
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Outcome = { error: { message: string } | null };

/** One write, retried once after 1.2 s; resolves whether it finally succeeded. */
async function withRetry(what: string, write: () => PromiseLike<Outcome>, retry: boolean): Promise<boolean> {
  for (let attempt = 0; ; attempt++) {
    let error: unknown;
    try {
      const result = await write();
      if (!result.error) return true;
      error = result.error;
    } catch (thrown) {
      error = thrown;
    }
    if (!retry || attempt >= 1) {
      reportWriteFailure(what, error);
      return false;
    }
    await wait(retryDelayMs);
  }
}

// ---- conversations -------------------------------------------------------------------------

export async function createChat({ mode, title, caseFileId }: { mode: Mode; title?: string | null; caseFileId?: string | null }): Promise<ChatRow> {
  const { data, error } = await backend
    .from("chats")
    .insert({ mode, title: title ?? null, case_file_id: caseFileId ?? null })
    .select("*")
    .single();
  if (error) throw new Error(error.message);
  void logAction("chat_create", { mode, case: !!caseFileId });
  return data as ChatRow;
}

export { chatTitle };

export async function updateChat(id: string, fields: Partial<Omit<ChatRow, "id">>): Promise<boolean> {
  let patch = fields;
  const filters = fields.last_filters;
  if (filters && typeof filters.draftText === "string" && typeof filters.draftVersion === "number") {
    const { data } = await backend.from("chats").select("last_filters").eq("id", id).maybeSingle();
    patch = { ...fields, last_filters: rotateDraftVersions((data?.last_filters as Record<string, unknown>) ?? null, filters, Date.now()) };
  }
  return withRetry("sohbet", () => backend.from("chats").update(patch).eq("id", id), true);
}

const listColumns = "id,title,mode,updated_at";

/** The general list: newest activity first, deleted ones, saved drafts and comparisons excluded. */
export async function listChats(): Promise<ChatListEntry[]> {
  const { data, error } = await backend
    .from("chats")
    .select(`${listColumns},last_filters`)
    .is("deleted_at", null)
    .order("updated_at", { ascending: false })
    .limit(50);
  if (error) throw new Error(error.message);
  return (data as (ChatListEntry & { last_filters: Record<string, unknown> | null })[])
    .filter(
      (row) =>
        !(row.mode === "dilekce" && row.last_filters?.savedAsDraft === true) &&
        !(row.mode === "karsilastir" && row.last_filters?.savedComparison === true),
    )
    .map(({ id, title, mode, updated_at }) => ({ id, title, mode, updated_at }));
}

async function listFlagged(mode: Mode, flag: string): Promise<ChatListEntry[]> {
  const { data, error } = await backend
    .from("chats")
    .select(listColumns)
    .eq("mode", mode)
    .is("deleted_at", null)
    .contains("last_filters", { [flag]: true })
    .order("updated_at", { ascending: false })
    .limit(50);
  if (error) throw new Error(error.message);
  return data as ChatListEntry[];
}

export const listDrafts = () => listFlagged("dilekce", "savedAsDraft");
export const listSavedComparisons = () => listFlagged("karsilastir", "savedComparison");

/** The deleted list (newest deletion first, up to 20) and the exact number of deleted conversations. */
export async function listDeleted(): Promise<{ entries: ChatListEntry[]; count: number }> {
  const [list, head] = await Promise.all([
    backend.from("chats").select(listColumns).not("deleted_at", "is", null).order("deleted_at", { ascending: false }).limit(20),
    backend.from("chats").select("id", { count: "exact", head: true }).not("deleted_at", "is", null),
  ]);
  if (list.error) throw new Error(list.error.message);
  if (head.error) throw new Error(head.error.message);
  return { entries: list.data as ChatListEntry[], count: head.count ?? (list.data?.length ?? 0) };
}

export const deleteChat = (id: string) =>
  withRetry("silme", () => backend.from("chats").update({ deleted_at: new Date().toISOString() }).eq("id", id), false);
export const restoreChat = (id: string) => withRetry("geri yükleme", () => backend.from("chats").update({ deleted_at: null }).eq("id", id), false);
export const hardDeleteChat = (id: string) => withRetry("kalıcı silme", () => backend.from("chats").delete().eq("id", id), false);

// ---- case-file links -----------------------------------------------------------------------

export const linkChatToCaseFile = (chatId: string, caseFileId: string | null) => updateChat(chatId, { case_file_id: caseFileId });

export async function addChatCaseFile(chatId: string, caseFileId: string): Promise<void> {
  const { error } = await backend.from("chat_case_files").upsert({ chat_id: chatId, case_file_id: caseFileId }, { onConflict: "chat_id,case_file_id" });
  if (error) throw new Error(error.message);
  await backend.from("chats").update({ case_file_id: caseFileId }).eq("id", chatId).is("case_file_id", null);
}

export async function listChatCaseFileIds(chatId: string): Promise<string[]> {
  const { data, error } = await backend.from("chat_case_files").select("case_file_id").eq("chat_id", chatId).order("created_at", { ascending: true });
  if (error) throw new Error(error.message);
  return (data as { case_file_id: string }[]).map((row) => row.case_file_id);
}

export async function removeChatCaseFile(chatId: string, caseFileId: string): Promise<void> {
  const { error } = await backend.from("chat_case_files").delete().eq("chat_id", chatId).eq("case_file_id", caseFileId);
  if (error) throw new Error(error.message);
  const { data } = await backend.from("chats").select("case_file_id").eq("id", chatId).maybeSingle();
  if (data?.case_file_id === caseFileId) {
    const remaining = await listChatCaseFileIds(chatId);
    await backend.from("chats").update({ case_file_id: remaining[0] ?? null }).eq("id", chatId);
  }
}

// ---- messages ------------------------------------------------------------------------------

export interface NewMessage {
  id: string;
  kind: "user" | "assistant";
  text: string;
  status?: "streaming" | "done" | "error" | null;
  citations?: unknown;
  selectedIds?: unknown;
  filterChips?: unknown;
  contextItems?: unknown;
  meta?: Record<string, unknown>;
}

// A turn's rows are numbered from the conversation's last row. Two turns saved at once (the next
// question asked before the last one's rows are written) would read the same last number and
// interleave, so each conversation's appends run one after another.
const appendQueues = new Map<string, Promise<unknown>>();

/** Appends a turn's messages, in order, after the conversation's last one. Not retried: a second try could double them. */
export function appendMessages(chatId: string, messages: NewMessage[]): Promise<boolean> {
  const previous = appendQueues.get(chatId) ?? Promise.resolve();
  const appended = previous.then(() => withRetry("mesaj", () => insertAfterLast(chatId, messages), false));
  appendQueues.set(chatId, appended);
  void appended.finally(() => {
    if (appendQueues.get(chatId) === appended) appendQueues.delete(chatId);
  });
  return appended;
}

async function insertAfterLast(chatId: string, messages: NewMessage[]): Promise<Outcome> {
  const last = await backend.from("chat_messages").select("idx").eq("chat_id", chatId).order("idx", { ascending: false }).limit(1);
  if (last.error) return last;
  const first = last.data.length ? (last.data[0] as { idx: number }).idx + 1 : 0;
  return backend.from("chat_messages").insert(
    messages.map((message, offset) => ({
      id: message.id,
      chat_id: chatId,
      idx: first + offset,
      kind: message.kind,
      text: message.text,
      status: message.status ?? null,
      citations: message.citations ?? null,
      selected_ids: message.selectedIds ?? null,
      filter_chips: message.filterChips ?? null,
      context_items: message.contextItems ?? null,
      meta: message.meta ?? null,
    })),
  );
}

export const updateMessage = (id: string, fields: Record<string, unknown>) =>
  withRetry("mesaj güncellemesi", () => backend.from("chat_messages").update(fields).eq("id", id), true);

export async function mergeMessageMeta(id: string, fields: Record<string, unknown>): Promise<boolean> {
  const { data, error } = await backend.from("chat_messages").select("meta").eq("id", id).maybeSingle();
  if (error) {
    reportWriteFailure("mesaj bilgisi", error);
    return false;
  }
  return updateMessage(id, { meta: { ...((data?.meta as object) ?? {}), ...fields } });
}

export const deleteMessage = (id: string) => withRetry("mesaj silme", () => backend.from("chat_messages").delete().eq("id", id), false);

// ---- reading and healing -------------------------------------------------------------------

export interface OpenedChat {
  chat: ChatRow;
  messages: StoredMessage[];
}

export class ChatNotFound extends Error {
  constructor() {
    super("Bu sohbet bulunamadı.");
  }
}

/** Replaces stored partial answers with the server's finished copies where the rules allow it. */
async function healFromRecovery(rows: MessageRow[], restore: Restorer): Promise<MessageRow[]> {
  try {
    const ids = healCandidates(rows);
    if (!ids.length) return rows;
    const { data, error } = await backend.from("sohbet_kurtarma").select("mesaj_id,metin,veri").in("mesaj_id", ids);
    if (error) throw new Error(error.message);
    const rescues: Record<string, RescuedEntry> = {};
    for (const row of data as { mesaj_id: string; metin: string | null; veri: unknown }[]) {
      if (row.metin) rescues[row.mesaj_id] = { metin: restore(row.metin), veri: row.veri ?? undefined };
    }
    if (!Object.keys(rescues).length) return rows;
    const healed = healRows(rows, rescues);
    for (const row of healed.updated) {
      await updateMessage(row.id, { text: row.text, status: row.status, error: row.error ?? null, meta: row.meta ?? null });
    }
    if (healed.used.length) await backend.from("sohbet_kurtarma").delete().in("mesaj_id", healed.used);
    return healed.rows;
  } catch (error) {
    console.warn("[chats] kurtarma okunamadı", error instanceof Error ? error.message : error);
    return rows;
  }
}

export async function getChatWithMessages(id: string, restore: Restorer): Promise<OpenedChat> {
  const { data: chat, error } = await backend.from("chats").select("*").eq("id", id).maybeSingle();
  if (error) throw new Error(error.message);
  if (!chat) throw new ChatNotFound();
  const read = await backend.from("chat_messages").select("*").eq("chat_id", id).order("idx", { ascending: true });
  if (read.error) throw new Error(read.error.message);
  const rows = await healFromRecovery(read.data as MessageRow[], restore);
  const now = Date.now();
  return { chat: chat as ChatRow, messages: rows.map((row) => messageFromRow(row, now)) };
}

export interface Rescued {
  metin: string;
  kaynakMeta?: Record<string, unknown>;
}

const sourceKeys = ["sources", "statuteRefs", "sourcesExplicit", "statutesExplicit", "sourcesQuery", "sourcesFilters", "sourcesStatuteFilters"];

/** The source meta of a recovery row's `veri`, when it carries sources. */
export function sourceMetaOf(veri: unknown): Record<string, unknown> | undefined {
  if (!veri || typeof veri !== "object") return undefined;
  const record = veri as Record<string, unknown>;
  if (!("sources" in record) && !("statuteRefs" in record)) return undefined;
  const meta: Record<string, unknown> = {};
  for (const key of sourceKeys) if (key in record) meta[key] = record[key];
  return meta;
}

const pollMs = 4_000;

/**
 * Polls the recovery row of one answer every 4 seconds until it holds a text that restores without
 * leftover placeholders (then consumes it), the time is up, or `cancelled()`.
 */
export async function waitRescuedAnswer(messageId: string, timeoutMs: number, cancelled: () => boolean, restore: Restorer): Promise<Rescued | null> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (cancelled()) return null;
    const { data } = await backend.from("sohbet_kurtarma").select("metin,veri").eq("mesaj_id", messageId).maybeSingle();
    if (data?.metin) {
      const metin = restore(data.metin as string);
      if (!hasLeftoverPlaceholder(metin)) {
        await backend.from("sohbet_kurtarma").delete().eq("mesaj_id", messageId);
        return { metin, kaynakMeta: sourceMetaOf(data.veri) };
      }
    }
    if (Date.now() + pollMs > deadline || cancelled()) return null;
    await wait(pollMs);
  }
}

/** The same loop for any stored result (text or structured), unrestored. */
export async function waitRescuedResult(id: string, timeoutMs: number, cancelled: () => boolean): Promise<{ metin: string | null; veri: unknown } | null> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (cancelled()) return null;
    const { data } = await backend.from("sohbet_kurtarma").select("metin,veri").eq("mesaj_id", id).maybeSingle();
    if (data && (data.metin || data.veri != null)) {
      await backend.from("sohbet_kurtarma").delete().eq("mesaj_id", id);
      return { metin: (data.metin as string | null) ?? null, veri: data.veri };
    }
    if (Date.now() + pollMs > deadline || cancelled()) return null;
    await wait(pollMs);
  }
}

// ---- search snapshots ----------------------------------------------------------------------

export interface SnapshotPayload {
  sonuclar: unknown[];
}

export async function writeSnapshot(chatId: string, mode: "karar" | "mevzuat", query: string, filters: unknown, payload: SnapshotPayload): Promise<void> {
  const slim = slimSnapshot(payload);
  if (!slim) return;
  const { error } = await backend
    .from("search_snapshots")
    .upsert({ chat_id: chatId, mode, query, filters: filters ?? null, payload: slim, created_at: new Date().toISOString() }, { onConflict: "chat_id" });
  if (error) console.warn("[fotograf] yazılamadı", error.message);
}

/** The stored result list, only when it belongs to the same search and holds results. */
export async function readSnapshot(chatId: string, mode: string, query: string, filters: unknown): Promise<SnapshotPayload | null> {
  const { data } = await backend.from("search_snapshots").select("mode,query,filters,payload").eq("chat_id", chatId).maybeSingle();
  if (!data || data.mode !== mode) return null;
  if (searchSignature(data.query as string, data.filters) !== searchSignature(query, filters)) return null;
  const payload = data.payload as SnapshotPayload | null;
  return payload && Array.isArray(payload.sonuclar) && payload.sonuclar.length ? payload : null;
}

export async function deleteSnapshot(chatId: string): Promise<void> {
  await backend.from("search_snapshots").delete().eq("chat_id", chatId);
}
