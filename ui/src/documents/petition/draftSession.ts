// The petition workspace's state and its commands: the first draft, revisions through the petition
// assistant, direct edits with autosave, versions and saving under a name. Screens subscribe and
// call these commands; the row writes go in order, a newer pending write replacing an older one.
import { createChat, updateChat, type ChatRow } from "../../assistant/conversations/store";
import { profileField } from "../../assistant/chat/profile";
import { maskePaketi } from "../../core/masking";
import { capitalizeTr } from "./turkishCase";
import type { DraftVersion } from "../../engine/conversation";
import { revisionHistory } from "../../engine/petition";
import { applicationDraftDeps } from "./draftDeps";
import { runDraftRequest, type DraftDeps, type DraftEvent } from "./draftRequest";
import type { TaslakTuru } from "./outputNames";

export interface DraftMessage {
  id: string;
  role: "user" | "assistant";
  text: string;
}

export interface DraftState {
  tur: TaslakTuru;
  chatId: string | null;
  draftText: string;
  version: number;
  messages: DraftMessage[];
  streaming: boolean;
  running: boolean;
  saved: boolean;
  title: string | null;
  error: string | null;
  errorCode: string | null;
  warning: string | null;
  versions: DraftVersion[];
}

/** Where the case-file block, the AI-use log and the clarification permission will come from. */
export interface CaseContextSeam {
  /** The case-file block appended to the instruction, "" without a linked case file. */
  block(): string;
  /** Whether a linked case file has context text (then the first request may ask questions). */
  hasContext(): boolean;
  /** `logCaseAiUse` for the linked case file; nothing without one. */
  logAiUse(summary: string, maskedCount: number): void;
}
const noCaseContext: CaseContextSeam = { block: () => "", hasContext: () => false, logAiUse: () => undefined };

export const METINLER = {
  uretilemedi: "Dilekçe üretilemedi. Olayı biraz daha açık yazıp tekrar dener misiniz?",
  kesildi: 'Dilekçe uzunluk sınırında kesildi; sonunu kontrol edin ve "devam et" diyerek tamamlatın.',
  guncellendi: "Dilekçeyi güncelledik.",
  hazirlandi: "Dilekçeyi hazırladık.",
  degisiklikYok: "Bu işlem için dilekçede değişiklik gerekmedi.",
  basarisiz: "Üzgünüm, işlem başarısız oldu: ",
} as const;

const autosaveMs = 1_200;
const typeEveryMs = 16;
const typeUnits = 4;

const pairKey = () => `${Date.now()}_${Math.random().toString(36).slice(2, 8).padEnd(6, "0")}`;

/** One row's writes, in order: while one runs, only the newest waiting one is kept. */
class OrderedWriter {
  private running = false;
  private waiting: (() => Promise<unknown>) | null = null;
  write(task: () => Promise<unknown>): void {
    this.waiting = task;
    if (!this.running) void this.drain();
  }
  private async drain(): Promise<void> {
    this.running = true;
    while (this.waiting) {
      const task = this.waiting;
      this.waiting = null;
      await task().catch((error) => console.warn("[dilekce] satır yazılamadı", error instanceof Error ? error.message : error));
    }
    this.running = false;
  }
}

export interface DraftSessionOptions {
  tur: TaslakTuru;
  caseContext?: CaseContextSeam;
  deps?: (maske: ReturnType<typeof maskePaketi>, audit: () => void) => DraftDeps;
  onChatCreated?: (id: string) => void;
}

export class DraftSession {
  private state: DraftState;
  private listeners = new Set<() => void>();
  private writer = new OrderedWriter();
  private abort: AbortController | null = null;
  private autosave: ReturnType<typeof setTimeout> | undefined;
  private lastCommitted = "";
  private chatReady: Promise<string | null> | null = null;

  constructor(private readonly options: DraftSessionOptions) {
    this.state = { tur: options.tur, chatId: null, draftText: "", version: 0, messages: [], streaming: false, running: false, saved: false, title: null, error: null, errorCode: null, warning: null, versions: [] };
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };
  getState = () => this.state;
  private set(patch: Partial<DraftState>) {
    this.state = { ...this.state, ...patch };
    for (const l of this.listeners) l();
  }

  /** Reopens a stored "dilekce" row. */
  open(row: ChatRow): void {
    const f = (row.last_filters ?? {}) as Record<string, unknown>;
    const text = typeof f.draftText === "string" ? f.draftText : "";
    this.lastCommitted = text;
    this.chatReady = Promise.resolve(row.id);
    this.set({
      chatId: row.id,
      draftText: text,
      version: typeof f.draftVersion === "number" ? f.draftVersion : 0,
      messages: Array.isArray(f.draftChat) ? (f.draftChat as DraftMessage[]) : [],
      saved: f.savedAsDraft === true,
      title: row.title,
      versions: Array.isArray(f.draftSurumler) ? (f.draftSurumler as DraftVersion[]) : [],
    });
  }

  cancel(): void {
    this.abort?.abort();
    this.abort = null;
    clearTimeout(this.autosave);
  }

  private filters(text: string, version: number, messages: DraftMessage[]) {
    return { draftText: text, draftVersion: version, savedAsDraft: this.state.saved, draftChat: messages };
  }

  /** Writes the row (created on first use) in order with the other writes of this workspace. */
  private commit(fields: { text: string; version: number; messages: DraftMessage[]; lastQuery?: string; title?: string }) {
    this.lastCommitted = fields.text;
    const filters = this.filters(fields.text, fields.version, fields.messages);
    this.writer.write(async () => {
      const id = await this.ensureChat(fields.lastQuery ?? fields.messages[0]?.text ?? "Dilekçe");
      if (!id) return;
      const ok = await updateChat(id, { last_filters: filters, ...(fields.lastQuery ? { last_query: fields.lastQuery } : {}), ...(fields.title ? { title: fields.title } : {}) });
      if (ok) await this.refreshVersions(id);
    });
  }

  private ensureChat(lastQuery: string): Promise<string | null> {
    this.chatReady ??= createChat({ mode: this.options.tur })
      .then(async (row) => {
        await updateChat(row.id, { last_query: lastQuery });
        this.set({ chatId: row.id });
        this.options.onChatCreated?.(row.id);
        return row.id;
      })
      .catch((error) => {
        console.warn("[dilekce] sohbet oluşturulamadı", error instanceof Error ? error.message : error);
        this.chatReady = null;
        return null;
      });
    return this.chatReady;
  }

  private async refreshVersions(id: string) {
    const { backend } = await import("../../core/backend/client");
    const { data } = await backend.from("chats").select("last_filters").eq("id", id).maybeSingle();
    const list = (data?.last_filters as Record<string, unknown> | null)?.draftSurumler;
    if (Array.isArray(list)) this.set({ versions: list as DraftVersion[] });
  }

  /** A message to the petition assistant: the first draft, a clarification answer or a revision. */
  send(message: string): void {
    const text = message.trim();
    if (!text || this.state.running) return;
    const key = pairKey();
    const userMessage: DraftMessage = { id: `du_${key}`, role: "user", text };
    const assistant: DraftMessage = { id: `da_${key}`, role: "assistant", text: "" };
    // Without a draft, a message starts again, unless a clarification is under way.
    const empty = this.state.version === 0 && !this.state.draftText;
    const clarifying = empty && this.state.messages.length > 0 && this.caseContext.hasContext();
    const first = empty && !clarifying;
    const previousDraft = this.state.draftText;
    const previousVersion = this.state.version;
    const earlier = this.state.messages;
    const revising = !first && !clarifying;
    this.set({ messages: [...earlier, userMessage, assistant], running: true, streaming: false, error: null, errorCode: null, warning: null, ...(first ? { draftText: "", version: 0 } : {}) });
    if (first) void this.ensureChat(text);

    const maske = maskePaketi();
    const body: Record<string, unknown> = {
      instruction: maske.gizle(text + this.caseContext.block()),
      isId: crypto.randomUUID(),
      confirmFirst: false,
    };
    if (this.options.tur === "sozlesme") body.tur = "sozlesme";
    const profile = profileField();
    if (profile) body.profile = profile;
    if (first || clarifying) body.allowClarify = this.caseContext.hasContext();
    if (clarifying) body.history = earlier.map((m) => ({ role: m.role, text: maske.gizle(m.text) }));
    if (revising) {
      body.currentDraft = maske.gizle(previousDraft);
      body.history = revisionHistory(earlier.map((m) => ({ role: m.role, text: m.text }))).map((m) => ({ ...m, text: maske.gizle(m.text) }));
    }

    let chat = "";
    let shownChat = "";
    let draft = "";
    let drafting = false;
    const typer = setInterval(() => {
      if (shownChat.length >= chat.length) return;
      let next = Math.min(chat.length, shownChat.length + typeUnits);
      if (/[\uD800-\uDBFF]/.test(chat[next - 1] ?? "")) next += 1;
      shownChat = chat.slice(0, next);
      this.setAssistant(assistant.id, shownChat);
    }, typeEveryMs);

    const finish = (e: Extract<DraftEvent, { type: "done" | "error" }>) => {
      clearInterval(typer);
      if (e.type === "error") {
        const failure = chat || METINLER.basarisiz + e.message;
        if (first && !draft) {
          this.set({ running: false, streaming: false, draftText: "", error: e.message, errorCode: e.code ?? null });
          this.setAssistant(assistant.id, chat);
          return;
        }
        // A draft that had begun to stream is taken back: the previous one stays exactly as it was.
        this.set({ running: false, streaming: false, draftText: previousDraft, version: previousVersion });
        this.setAssistant(assistant.id, failure);
        return;
      }
      const warning = e.truncated ? METINLER.kesildi : null;
      if (!draft) {
        if ((first || clarifying) && chat && this.caseContext.hasContext()) {
          this.setAssistant(assistant.id, chat);
          this.set({ running: false, streaming: false, warning });
          this.commit({ text: "", version: 0, messages: this.state.messages });
          return;
        }
        if (first) {
          this.set({ running: false, streaming: false, error: METINLER.uretilemedi, warning });
          return;
        }
        const version = Math.max(previousVersion, 1);
        this.setAssistant(assistant.id, chat || METINLER.degisiklikYok);
        this.set({ running: false, streaming: false, draftText: previousDraft, version, warning });
        this.commit({ text: previousDraft, version, messages: this.state.messages });
        return;
      }
      const version = first || clarifying ? 1 : Math.max(previousVersion, 1) + 1;
      this.setAssistant(assistant.id, chat || (revising ? METINLER.guncellendi : METINLER.hazirlandi));
      const messages = this.state.messages.filter((m) => m.role === "user" || m.text);
      this.set({ running: false, streaming: false, draftText: draft, version, warning, messages });
      this.caseContext.logAiUse(text, 0);
      this.commit({ text: draft, version, messages, lastQuery: first ? text : undefined });
    };

    this.abort = new AbortController();
    const signal = this.abort.signal;
    const deps = (this.options.deps ?? applicationDraftDeps)(maske, () => undefined);
    void runDraftRequest(
      body as { isId: string },
      (e) => {
        if (e.type === "chat") chat += e.delta;
        else if (e.type === "text") {
          draft += e.delta;
          if (!drafting) drafting = true;
          this.set({ streaming: true, draftText: draft });
        } else finish(e);
      },
      signal,
      deps,
    ).finally(() => {
      clearInterval(typer);
      if (signal.aborted) this.set({ running: false, streaming: false });
    });
  }

  private get caseContext(): CaseContextSeam {
    return this.options.caseContext ?? noCaseContext;
  }

  private setAssistant(id: string, text: string) {
    this.set({ messages: this.state.messages.map((m) => (m.id === id ? { ...m, text } : m)) });
  }

  /** A direct edit of the page. */
  edit(text: string): void {
    this.set({ draftText: text, version: this.state.version === 0 ? 1 : this.state.version });
    clearTimeout(this.autosave);
    this.autosave = setTimeout(() => {
      const s = this.state;
      if (s.streaming || s.running || s.version < 1) return;
      this.commitEdit();
    }, autosaveMs);
  }

  /** The page lost focus, or autosave fired: written when not blank and changed. */
  commitEdit(): void {
    const s = this.state;
    if (s.running || !s.draftText.trim() || s.draftText === this.lastCommitted) return;
    this.commit({ text: s.draftText, version: Math.max(s.version, 1), messages: s.messages });
  }

  restore(v: DraftVersion): void {
    if (this.state.running) return;
    const version = Math.max(this.state.version, 1) + 1;
    this.set({ draftText: v.text, version });
    this.commit({ text: v.text, version, messages: this.state.messages });
  }

  /** Saves under a name (first letter in Turkish capitals), or takes it off the saved list. */
  async setSaved(name: string | null): Promise<boolean> {
    const s = this.state;
    const id = await this.ensureChat(s.messages[0]?.text ?? "Dilekçe");
    if (!id) return false;
    const saved = name !== null;
    const title = name ? capitalizeTr(name.trim()) : undefined;
    const ok = await updateChat(id, { last_filters: { ...this.filters(s.draftText, Math.max(s.version, 1), s.messages), savedAsDraft: saved }, ...(title ? { title } : {}) });
    if (ok) this.set({ saved, ...(title ? { title } : {}) });
    return ok;
  }
}
