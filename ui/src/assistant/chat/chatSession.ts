// One workspace conversation: its messages, the turns that stream answers into it (conversation,
// counter-argument, deep research), their watches and recovery, and the rows kept in step in the
// backend. Screens subscribe to its state and call its operations; nothing here draws.
import { ServerError } from "../../core/backend/serverError";
import { handleServerCode, openRoleDialog } from "../../core/backend/serverCode";
import { emitWindowEvent } from "../../core/windowEvents";
import { showToast } from "../../core/ui/toasts";
import {
  buildHistory,
  chatTitle,
  composeQuery,
  counterHistory,
  mergeStage,
  readEventStream,
  streamEvent,
  recoveryOutcome,
  rescuedTail,
  researchContext,
  routeFollowUp,
  typewriterTake,
  type ConversationMessage,
  type ConversationSummary,
  type Stage,
  type StreamEvent,
} from "../../engine/conversation";
import { ekleriGetir } from "../conversations/attachments";
import {
  createChat,
  deleteMessage,
  getChatWithMessages,
  appendMessages,
  updateChat,
  updateMessage,
  waitRescuedAnswer,
  waitRescuedResult,
} from "../conversations/store";
import { maskeHaritasiniYukle, maskePaketi } from "./masking";
import { caseContextForRequest, composerCaseContext, logCaseAiUse } from "../../practice/caseFiles/caseContext";
import { profileField } from "./profile";
import { BaglantiHatasi, startConversationCall, startCounterCall } from "./streamCall";

export interface ChatMessage extends ConversationMessage {
  id: string;
  createdAt: number;
  error?: string;
  mode?: "interpret";
  variant?: "counter" | "research" | "site" | "soru";
  stages?: Stage[];
  ekler?: string[];
  contextItems?: unknown[];
  sources?: { marker: string; [field: string]: unknown }[];
  statuteRefs?: unknown[];
  sourcesExplicit?: boolean;
  statutesExplicit?: boolean;
  sourcesQuery?: string;
  sourcesFilters?: unknown;
  sourcesStatuteFilters?: unknown;
  suggestions?: unknown[];
  takvimKaydi?: { id: string; label: string; dueDate: string; dueTime?: string; geriAlindi?: boolean };
  sureKarti?: Record<string, unknown>;
  gundem?: Record<string, unknown>;
  researchPlan?: string[];
  researchStep?: number;
  counterDecisions?: unknown[];
  /** The questions card of this answer was answered. */
  questionsAnswered?: boolean;
}

export interface ChatState {
  chatId: string | null;
  messages: ChatMessage[];
  loading: boolean;
  loadError?: string;
  /** Text the composer starts with (the last question of a reopened conversation). */
  input?: string;
}

/** What a turn carries of the attached documents: their blocks and the names new in this turn. */
export interface TurnAttachments {
  /** Appended to the question as it stands; masked with it. */
  text: string;
  names: string[];
}

export interface ChatHooks {
  onChatCreated?(id: string): void;
  onListsChanged?(): void;
  /** Asked once as each conversation turn starts; the documents count as sent from then on. */
  takeAttachments?(): TurnAttachments | null;
}

export const messages = {
  noTextInTime: "Yanıt zamanında gelmedi. Tekrar deneyin.",
  droppedWithoutDone: "Bağlantı koptu ve cevap alınamadı. Tekrar deneyin.",
  dropped: "Bağlantı koptu ve cevap alınamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.",
  keptHalf: "Bağlantı koptu, cevap yarıda kaldı. Tekrar deneyebilirsiniz.",
  empty: "Bu soruya cevap üretilemedi. Lütfen tekrar deneyin.",
  interrupted: "Yanıt yarıda kesildi. Tekrar deneyin.",
  counterLate: "Karşı argüman 60 saniyede gelmedi. Tekrar deneyin.",
  researchLate: "Araştırma uzun sürdü, bağlantı kesildi. Rapor hazır olunca bu sohbeti yeniden açtığınızda burada görünür.",
  researchLost: "Bağlantı koptu ve sonuç alınamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.",
} as const;

export const timing = {
  firstTextMs: 120_000,
  stallMs: 40_000,
  recoveryMs: 75_000,
  recoveryAfterConnectionMs: 30_000,
  counterFirstTextMs: 60_000,
  researchFirstTextMs: 180_000,
  researchRecoveryMs: 120_000,
  researchRecoveryOfflineMs: 10_000,
  tickMs: 16,
} as const;

const uuid = () => crypto.randomUUID();

/**
 * Moves received text to the screen in 16 ms steps so that any delta size drains smoothly within
 * about 250 ms. `drained` runs once, when the stream has ended and nothing is pending.
 */
class Typewriter {
  private pending = "";
  private timer: ReturnType<typeof setInterval> | undefined;
  private ended = false;
  private finished = false;

  constructor(
    private readonly show: (chunk: string) => void,
    private readonly drained: () => void,
  ) {}

  push(delta: string): void {
    if (this.finished) return;
    this.pending += delta;
    this.timer ??= setInterval(() => this.tick(), timing.tickMs);
  }

  private tick(): void {
    if (this.pending) {
      const { shown, rest } = typewriterTake(this.pending);
      this.pending = rest;
      this.show(shown);
    }
    if (!this.pending) {
      this.stop();
      if (this.ended) this.finish();
    }
  }

  /** The stream ended: finish once the buffer is drawn. */
  end(): void {
    this.ended = true;
    if (!this.pending) this.finish();
    else this.timer ??= setInterval(() => this.tick(), timing.tickMs);
  }

  /** Everything pending goes to the screen at once (cancellation, recovery). */
  flush(): void {
    if (this.pending) this.show(this.pending);
    this.pending = "";
    this.stop();
  }

  /** An error: what was pending is dropped. */
  discard(): void {
    this.pending = "";
    this.stop();
    this.finished = true;
  }

  private finish(): void {
    if (this.finished) return;
    this.finished = true;
    this.drained();
  }

  private stop(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }
}

interface Request {
  abort: AbortController;
  cancelled: boolean;
}

const sourceFields = ["sources", "statuteRefs", "sourcesExplicit", "statutesExplicit", "sourcesQuery", "sourcesFilters", "sourcesStatuteFilters"] as const;

/** The meta column of an assistant row: everything the answer collected beyond its text. */
export function answerMeta(message: ChatMessage): Record<string, unknown> {
  const meta: Record<string, unknown> = {};
  for (const key of sourceFields) if (message[key] !== undefined) meta[key] = message[key];
  if (message.variant) meta.variant = message.variant;
  if (message.counterDecisions) meta.decisions = message.counterDecisions;
  if (message.suggestions) meta.suggestions = message.suggestions;
  if (message.takvimKaydi) meta.takvimKaydi = message.takvimKaydi;
  if (message.sureKarti) meta.sureKarti = message.sureKarti;
  if (message.gundem) meta.gundem = message.gundem;
  if (message.researchPlan) meta.researchPlan = message.researchPlan;
  return meta;
}

export class ChatSession {
  private state: ChatState = { chatId: null, messages: [], loading: false };
  private chatMode: string | null = null;
  private pendingChat: Promise<string | null> | null = null;
  private summary: ConversationSummary | null = null;
  private readonly requests = new Set<Request>();
  private readonly listeners = new Set<() => void>();
  private disposed = false;

  constructor(private readonly hooks: ChatHooks = {}) {}

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = () => this.state;

  private set(next: Partial<ChatState>): void {
    if (this.disposed) return;
    this.state = { ...this.state, ...next };
    this.listeners.forEach((listener) => listener());
  }

  private patch(id: string, change: Partial<ChatMessage> | ((message: ChatMessage) => Partial<ChatMessage>)): void {
    this.set({
      messages: this.state.messages.map((message) =>
        message.id === id ? { ...message, ...(typeof change === "function" ? change(message) : change) } : message,
      ),
    });
  }

  private message(id: string): ChatMessage | undefined {
    return this.state.messages.find((message) => message.id === id);
  }

  get busy(): boolean {
    return this.requests.size > 0;
  }

  /** Aborts every request of this workspace; their answers keep what had arrived. */
  cancelAll(): void {
    for (const request of this.requests) {
      request.cancelled = true;
      request.abort.abort();
    }
  }

  dispose(): void {
    this.cancelAll();
    this.disposed = true;
    this.listeners.clear();
  }

  private startRequest(): Request {
    const request = { abort: new AbortController(), cancelled: false };
    this.requests.add(request);
    return request;
  }

  private endRequest(request: Request): void {
    this.requests.delete(request);
    this.set({});
  }

  /** The conversation row, created lazily by the first turn; one pending creation is shared. */
  private ensureChat(mode: "sohbet", text: string): Promise<string | null> {
    if (this.state.chatId && this.chatMode === mode) return Promise.resolve(this.state.chatId);
    this.pendingChat ??= createChat({ mode, title: chatTitle(text) })
      .then((row) => {
        this.chatMode = mode;
        this.set({ chatId: row.id });
        this.hooks.onChatCreated?.(row.id);
        return row.id;
      })
      .catch((error) => {
        this.pendingChat = null;
        console.warn("[submitSohbet] DB sync failed", error instanceof Error ? error.message : error);
        return null;
      });
    return this.pendingChat;
  }

  /** The input of a running conversation: counter-argument and research requests, else a turn. */
  followUp(text: string): Promise<void> {
    const route = routeFollowUp(text, { messages: this.state.messages });
    if (route.route === "counter") return this.submitCounter(route.answerId, text);
    if (route.route === "research") return this.submitResearch(route.answerId, text);
    return this.submitSohbet(text);
  }

  regenerate(answerId: string): Promise<void> {
    const index = this.state.messages.findIndex((message) => message.id === answerId);
    const question = this.state.messages
      .slice(0, index)
      .reverse()
      .find((message) => message.kind === "user");
    return question ? this.submitSohbet(question.text, { skipUserBubble: true }) : Promise.resolve();
  }

  /** The questions card was answered: the composed answer goes as a new turn. */
  answerQuestions(answerId: string, text: string): Promise<void> {
    this.patch(answerId, { questionsAnswered: true });
    return this.submitSohbet(text);
  }

  async submitSohbet(text: string, { skipUserBubble = false }: { skipUserBubble?: boolean } = {}): Promise<void> {
    const question = text.trim();
    if (!question) return;
    const userId = uuid();
    const answerId = uuid();
    const now = Date.now();
    const before = this.state.messages;
    const attached = this.hooks.takeAttachments?.() ?? null;
    const ekler = attached?.names.length ? attached.names : undefined;
    const answer: ChatMessage = { kind: "assistant", id: answerId, text: "", createdAt: now, status: "streaming", mode: "interpret", stages: [] };
    this.set({
      messages: [...before, ...(skipUserBubble ? [] : [{ kind: "user" as const, id: userId, text: question, createdAt: now, ekler }]), answer],
    });

    const chatReady = this.ensureChat("sohbet", question);
    const history = buildHistory(before, this.summary, this.state.chatId ?? "");
    const saved = (async () => {
      const chatId = await chatReady;
      if (!chatId) return false;
      const inserted = await appendMessages(chatId, [
        ...(skipUserBubble ? [] : [{ id: userId, kind: "user" as const, text: question, meta: ekler ? { ekler } : {} }]),
        { id: answerId, kind: "assistant", text: "", status: "streaming", meta: {} },
      ]);
      await updateChat(chatId, { mode: "sohbet", last_query: question });
      this.hooks.onListsChanged?.();
      return inserted;
    })().catch((error) => {
      console.warn("[submitSohbet] DB sync failed", error instanceof Error ? error.message : error);
      return false;
    });

    const caseContext = await caseContextForRequest();
    const mask = maskePaketi();
    const profile = profileField();
    const body = {
      query: mask.gizle(composeQuery({ question, attachments: attached?.text, caseContext: composerCaseContext(caseContext) })),
      history: mask.gecmis(history.history),
      ...(history.summary ? { summary: mask.gizle(history.summary) } : {}),
      ...(profile ? { profile } : {}),
      mesajId: answerId,
    };
    void logCaseAiUse("sohbet", question, { sourceCount: caseContext?.docCount ?? 0, maskedCount: mask.adet() });

    const request = this.startRequest();
    let finalised = false;
    const writeFinal = async () => {
      const message = this.message(answerId);
      if (!message || !(await saved)) return;
      const ok = await updateMessage(answerId, { text: message.text, status: message.status, error: message.error ?? null, meta: answerMeta(message) });
      if (!ok) console.warn("[submitSohbet] final updateMessage failed");
      this.hooks.onListsChanged?.();
    };
    const finalise = () => {
      if (finalised) return;
      finalised = true;
      clearTimers();
      this.patch(answerId, (message) =>
        message.text.trim() ? { status: "done", error: undefined } : { status: "error", error: messages.empty },
      );
      void writeFinal();
    };
    const typewriter = new Typewriter(
      (chunk) => this.patch(answerId, (message) => ({ text: message.text + chunk })),
      finalise,
    );

    let timedOut = false;
    let firstText: ReturnType<typeof setTimeout> | undefined;
    let stall: ReturnType<typeof setTimeout> | undefined;
    const clearTimers = () => {
      clearTimeout(firstText);
      clearTimeout(stall);
    };
    const timeOut = () => {
      timedOut = true;
      request.abort.abort();
    };
    let sawDone = false;
    let serverError: { message: string; code?: string } | null = null;

    const onEvent = mask.sar((wire) => {
      if (request.cancelled || finalised) return;
      const event = streamEvent(wire);
      switch (event.type) {
        case "text":
          if (event.delta) {
            clearTimeout(firstText);
            clearTimeout(stall);
            stall = setTimeout(timeOut, timing.stallMs);
            typewriter.push(event.delta);
          }
          break;
        case "stage":
          this.patch(answerId, (message) => ({ stages: mergeStage(message.stages ?? [], event.stage) }));
          break;
        case "sources":
          this.patch(answerId, {
            sources: event.decisions as ChatMessage["sources"],
            statuteRefs: event.statutes,
            sourcesExplicit: event.explicit,
            statutesExplicit: event.statutesExplicit,
            sourcesQuery: event.searchQuery,
            sourcesFilters: event.filters,
            sourcesStatuteFilters: event.statuteFilters,
          });
          break;
        case "suggest":
          this.patch(answerId, { suggestions: event.items });
          break;
        case "hatirlatici":
          this.patch(answerId, { takvimKaydi: event.entry });
          emitWindowEvent("doravek:takvim-yenile");
          break;
        case "sure":
          this.patch(answerId, { sureKarti: event.card });
          break;
        case "gundem":
          this.patch(answerId, { gundem: event.card });
          break;
        case "summary":
          if (event.text && this.state.chatId) this.summary = { chatId: this.state.chatId, text: event.text, covered: history.covers };
          break;
        case "done":
          // The answer is complete: nothing more to watch for, whenever the body itself ends.
          sawDone = true;
          clearTimers();
          break;
        case "error":
          // Acted on at once: the answer fails now and the connection is let go, rather than
          // waiting for the server to close the body.
          serverError = { message: event.message || messages.empty, code: event.code };
          fail(serverError);
          request.abort.abort();
          break;
      }
    });

    const fail = (error: { message: string; code?: string }) => {
      finalised = true;
      clearTimers();
      typewriter.discard();
      handleServerCode(error.code, { kind: "sohbet" });
      this.patch(answerId, { status: "error", error: error.message });
      void writeFinal();
    };

    const recover = async (message: string, waitMs: number) => {
      finalised = true;
      clearTimers();
      typewriter.flush();
      const rescued = await waitRescuedAnswer(answerId, waitMs, () => this.disposed || request.cancelled, (t) => mask.geriCevir(t));
      const current = this.message(answerId);
      if (!current || this.disposed) return;
      const outcome = recoveryOutcome(current.text, rescued?.metin ?? null);
      if (outcome === "stored" && rescued) {
        this.patch(answerId, (m) => ({ text: rescued.metin, status: "done", error: undefined, ...(m.sources?.length ? {} : rescued.kaynakMeta ?? {}) }));
      } else if (outcome === "kept") {
        this.patch(answerId, { status: "done", error: undefined });
        showToast(messages.keptHalf);
      } else {
        this.patch(answerId, { status: "error", error: message });
      }
      await writeFinal();
    };

    try {
      firstText = setTimeout(timeOut, timing.firstTextMs);
      const stream = await startConversationCall("morun-sohbet", body, request.abort.signal);
      await readEventStream(stream, onEvent);
      onEvent.bosalt();
      if (serverError) return;
      if (request.cancelled) this.cancelled(answerId, typewriter, writeFinal);
      else if (sawDone) typewriter.end();
      else await recover(messages.droppedWithoutDone, timing.recoveryMs);
    } catch (error) {
      onEvent.bosalt();
      if (serverError) return;
      if (request.cancelled) this.cancelled(answerId, typewriter, writeFinal);
      else if (timedOut) await recover(messages.noTextInTime, timing.recoveryMs);
      else if (error instanceof ServerError) fail({ message: error.message, code: error.code });
      else await recover(messages.dropped, error instanceof BaglantiHatasi ? timing.recoveryAfterConnectionMs : timing.recoveryMs);
    } finally {
      clearTimers();
      this.endRequest(request);
    }
  }

  /** A cancelled turn keeps whatever had arrived as a finished answer; no error is shown. */
  private cancelled(answerId: string, typewriter: Typewriter, writeFinal: () => Promise<void>): void {
    typewriter.flush();
    typewriter.discard();
    const message = this.message(answerId);
    if (!message) return;
    if (message.text.trim()) {
      this.patch(answerId, { status: "done" });
      void writeFinal();
    } else {
      this.patch(answerId, { status: "done", error: undefined });
    }
  }

  /** The user question that preceded an answer, and its id. */
  private questionBefore(answerId: string): ChatMessage | undefined {
    const index = this.state.messages.findIndex((message) => message.id === answerId);
    return this.state.messages
      .slice(0, Math.max(index, 0))
      .reverse()
      .find((message) => message.kind === "user");
  }

  /** The typed request (when the turn came from the input) and the answer placeholder. */
  private addAnswer(variant: "counter" | "research", userText: string | undefined): { answerId: string; userId: string } {
    const userId = uuid();
    const answerId = uuid();
    const now = Date.now();
    this.set({
      messages: [
        ...this.state.messages,
        ...(userText ? [{ kind: "user" as const, id: userId, text: userText, createdAt: now }] : []),
        { kind: "assistant", id: answerId, text: "", createdAt: now, status: "streaming", mode: "interpret", variant, stages: [] },
      ],
    });
    return { answerId, userId };
  }

  private persistPlaceholder(prefix: string, userId: string, userText: string | undefined, question: string, answerId: string, variant: string): Promise<boolean> {
    return (async () => {
      const chatId = await this.ensureChat("sohbet", userText ?? question);
      if (!chatId) return false;
      return appendMessages(chatId, [
        ...(userText ? [{ id: userId, kind: "user" as const, text: userText, meta: {} }] : []),
        { id: answerId, kind: "assistant", text: "", status: "streaming", meta: { variant } },
      ]);
    })().catch((error) => {
      console.warn(`[${prefix}] DB sync failed`, error instanceof Error ? error.message : error);
      return false;
    });
  }

  async submitCounter(answerId: string, userText?: string): Promise<void> {
    const target = this.message(answerId);
    if (!target) return;
    const question = this.questionBefore(answerId)?.text ?? target.text.slice(0, 200);
    const history = counterHistory(this.state.messages);
    const { answerId: id, userId } = this.addAnswer("counter", userText);
    const saved = this.persistPlaceholder("submitCounter", userId, userText, question, id, "counter");
    const mask = maskePaketi();
    const body = { question: mask.gizle(question), answer: mask.gizle(target.text), history: mask.gecmis(history) };
    void logCaseAiUse("karsi-arguman", question, { maskedCount: mask.adet() });
    await this.runSimpleStream({
      prefix: "submitCounter",
      answerId: id,
      saved,
      mask,
      firstTextMs: timing.counterFirstTextMs,
      lateMessage: messages.counterLate,
      start: (signal) => startCounterCall(body, signal),
      onEvent: (event) => {
        if (event.type === "decisions") this.patch(id, { counterDecisions: event.decisions });
      },
      onError: (error) => {
        handleServerCode(error.code, { kind: "sohbet", feature: "counter" });
        return false;
      },
    });
  }

  async submitResearch(answerId: string, userText?: string): Promise<void> {
    const target = this.message(answerId);
    if (!target) return;
    const asked = this.questionBefore(answerId);
    const query = asked?.text ?? target.text.slice(0, 300);
    const summary = this.summary && this.summary.chatId === this.state.chatId ? this.summary.text : null;
    const context = researchContext(this.state.messages, [answerId, ...(asked ? [asked.id] : [])], summary);
    const { answerId: id, userId } = this.addAnswer("research", userText);
    const saved = this.persistPlaceholder("submitResearch", userId, userText, query, id, "research");
    const mask = maskePaketi();
    const profile = profileField();
    const body = {
      query: mask.gizle(query),
      ...(context ? { context: mask.gizle(context) } : {}),
      ...(profile ? { profile } : {}),
      mesajId: id,
    };
    void logCaseAiUse("arastirma", query, { maskedCount: mask.adet() });
    await this.runSimpleStream({
      prefix: "submitResearch",
      answerId: id,
      saved,
      mask,
      firstTextMs: timing.researchFirstTextMs,
      lateMessage: messages.researchLate,
      start: (signal) => startConversationCall("morun-research", body, signal),
      onEvent: (event) => {
        if (event.type === "plan") this.patch(id, { researchPlan: event.titles, researchStep: 0 });
        else if (event.type === "step") this.patch(id, { researchStep: event.idx + 1 });
        else if (event.type === "sources") this.patch(id, { sources: event.decisions as ChatMessage["sources"], statuteRefs: event.statutes });
      },
      onError: (error) => {
        if (error.code === "role") {
          // A refused report leaves nothing behind: neither on screen nor in the history.
          this.set({ messages: this.state.messages.filter((message) => message.id !== id) });
          void saved.then((ok) => ok && deleteMessage(id));
          openRoleDialog("derin");
          return true;
        }
        handleServerCode(error.code, { kind: "derin", feature: "research" });
        return false;
      },
      heal: async (received, signalOffline) => {
        const stored = await waitRescuedResult(id, signalOffline ? timing.researchRecoveryOfflineMs : timing.researchRecoveryMs, () => this.disposed);
        if (!stored?.metin) return null;
        return rescuedTail(received, mask.geriCevir(stored.metin));
      },
    });
  }

  /** The stream of a counter-argument or research turn: one watch for the first text, no stall watch. */
  private async runSimpleStream(options: {
    prefix: string;
    answerId: string;
    saved: Promise<boolean>;
    mask: ReturnType<typeof maskePaketi>;
    firstTextMs: number;
    lateMessage: string;
    start: (signal: AbortSignal) => Promise<ReadableStream<Uint8Array>>;
    onEvent: (event: StreamEvent) => void;
    /** True when the answer was removed and nothing more is to be shown. */
    onError: (error: { message: string; code?: string }) => boolean;
    heal?: (received: string, offline: boolean) => Promise<string | null>;
  }): Promise<void> {
    const { answerId: id, saved, mask } = options;
    const request = this.startRequest();
    let finalised = false;
    let removed = false;
    const writeFinal = async () => {
      const message = this.message(id);
      if (!message || removed || !(await saved)) return;
      const ok = await updateMessage(id, { text: message.text, status: message.status, error: message.error ?? null, meta: answerMeta(message) });
      if (!ok) console.warn(`[${options.prefix}] final updateMessage failed`);
    };
    const typewriter = new Typewriter(
      (chunk) => this.patch(id, (message) => ({ text: message.text + chunk })),
      () => {
        this.patch(id, (message) => (message.text.trim() ? { status: "done" } : { status: "error", error: messages.empty }));
        void writeFinal();
      },
    );
    let timedOut = false;
    let received = "";
    const firstText = setTimeout(() => {
      timedOut = true;
      request.abort.abort();
    }, options.firstTextMs);
    let sawDone = false;
    let serverError: { message: string; code?: string } | null = null;
    const onEvent = mask.sar((wire) => {
      if (request.cancelled || finalised) return;
      const event = streamEvent(wire);
      if (event.type === "text") {
        clearTimeout(firstText);
        received += event.delta;
        typewriter.push(event.delta);
      } else if (event.type === "done") {
        sawDone = true;
        clearTimeout(firstText);
      } else if (event.type === "error") {
        // Acted on at once; the connection is let go instead of waiting for the body to end.
        serverError = { message: event.message || messages.empty, code: event.code };
        clearTimeout(firstText);
        fail(serverError);
        request.abort.abort();
      } else options.onEvent(event);
    });
    const fail = (error: { message: string; code?: string }) => {
      finalised = true;
      typewriter.discard();
      if (options.onError(error)) {
        removed = true;
        return;
      }
      this.patch(id, { status: "error", error: error.message });
      void writeFinal();
    };
    const healOrFail = async (offline: boolean) => {
      typewriter.flush();
      const tail = options.heal ? await options.heal(received, offline) : null;
      if (tail === null) {
        finalised = true;
        typewriter.discard();
        this.patch(id, (message) => (message.text.trim() && !options.heal ? { status: "done" } : { status: "error", error: options.heal ? messages.researchLost : messages.dropped }));
        void writeFinal();
        return;
      }
      typewriter.push(tail);
      typewriter.end();
    };
    try {
      const stream = await options.start(request.abort.signal);
      await readEventStream(stream, onEvent);
      onEvent.bosalt();
      if (serverError) return;
      if (request.cancelled) this.cancelled(id, typewriter, writeFinal);
      else if (sawDone) typewriter.end();
      else await healOrFail(false);
    } catch (error) {
      onEvent.bosalt();
      if (serverError) return;
      if (request.cancelled) this.cancelled(id, typewriter, writeFinal);
      else if (timedOut) fail({ message: options.lateMessage });
      else if (error instanceof ServerError) fail({ message: error.message, code: error.code });
      else if (options.heal) await healOrFail(typeof navigator !== "undefined" && navigator.onLine === false);
      else fail({ message: error instanceof Error ? error.message : "Bağlantı hatası" });
    } finally {
      clearTimeout(firstText);
      this.endRequest(request);
    }
  }

  /** Reopens a stored conversation; answers still pending wait for the server's finished copy. */
  async open(chatId: string): Promise<void> {
    this.set({ loading: true, loadError: undefined });
    const mask = maskePaketi();
    const restore = (text: string) => mask.geriCevir(text);
    try {
      await maskeHaritasiniYukle().catch(() => {});
      const { chat, messages: stored } = await getChatWithMessages(chatId, restore);
      if (this.disposed) return;
      this.chatMode = chat.mode;
      const shown: ChatMessage[] = stored.map((message) => ({
        ...(message as ChatMessage),
        createdAt: typeof message.createdAt === "number" ? message.createdAt : Date.now(),
        ...(message.pending ? { status: "streaming" as const } : {}),
      }));
      const lastQuestion = [...shown].reverse().find((message) => message.kind === "user")?.text;
      this.set({ chatId: chat.id, messages: shown, loading: false, input: chat.mode === "sohbet" ? (chat.last_query ?? lastQuestion ?? "") : undefined });
      for (const message of stored.filter((m) => m.pending)) void this.awaitPending(message.id!, message.pendingMs ?? 0, restore);
      void this.checkAttachments(chat.id, shown);
    } catch (error) {
      this.set({ loading: false, loadError: error instanceof Error && error.message ? error.message : "Sohbet yüklenemedi" });
    }
  }

  private async awaitPending(id: string, waitMs: number, restore: (text: string) => string): Promise<void> {
    const rescued = await waitRescuedAnswer(id, waitMs, () => this.disposed, restore);
    if (this.disposed) return;
    if (!rescued) {
      this.patch(id, { status: "error", error: messages.interrupted });
      return;
    }
    const current = this.message(id);
    const extra = !current?.sources?.length && rescued.kaynakMeta ? rescued.kaynakMeta : {};
    this.patch(id, { text: rescued.metin, status: "done", error: undefined, ...extra });
    const message = this.message(id);
    await updateMessage(id, { text: rescued.metin, status: "done", ...(Object.keys(extra).length && message ? { meta: answerMeta(message) } : {}) });
  }

  private async checkAttachments(chatId: string, shown: ChatMessage[]): Promise<void> {
    const named = shown.flatMap((message) => (message.kind === "user" && Array.isArray(message.ekler) ? message.ekler : []));
    if (!named.length) return;
    const found = await ekleriGetir(chatId).catch(() => null);
    if (found?.length || this.disposed) return;
    const label = named.length === 1 ? named[0] : `${named.length} belge`;
    showToast(
      `Bu sohbette yüklediğiniz belge (${label}) bu cihazda artık ekli değil. Belgeyle ilgili soru soracaksanız ataç simgesiyle yeniden ekleyin.`,
      { durationMs: 9000 },
    );
  }
}
