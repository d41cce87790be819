// One case-law conversation: the search with its progress steps, the result list (with live
// results merged in), the selection, and questions about the chosen decisions. Screens subscribe to
// its state and call its operations; nothing here draws.
import { callServerFunction } from "../../core/backend/serverFunction";
import { ServerError } from "../../core/backend/serverError";
import { handleServerCode } from "../../core/backend/serverCode";
import { logClientEvent } from "../../core/backend/telemetry";
import { showToast } from "../../core/ui/toasts";
import { readEventStream, typewriterTake, type StoredMessage, type WireEvent } from "../../engine/conversation";
import { decisionContextLabel, firstStepEndMs, mapCourtFilters, mergeLive, yearsInQuery } from "../../engine/caselaw";
import { maskeHaritasiniYukle, maskePaketi } from "../chat/masking";
import { appendMessages, createChat, getChatWithMessages, readSnapshot, updateChat, updateMessage, writeSnapshot } from "../conversations/store";
import { citationCounts, cleanFilters, searchArchive, searchLive, type Decision, type SearchFilters, type SearchResponse } from "./api";
import { categoryLabels, courtLabel } from "./labels";
import { initialSteps, stepTexts, topCategories, type Step } from "./steps";

export interface CaselawMessage {
  id: string;
  kind: "user" | "assistant";
  text: string;
  status?: "streaming" | "done" | "error";
  error?: string;
  selectedIds?: string[];
  filterChips?: string[];
  citations?: { decisionId: string; section: string }[];
}

export interface CaselawState {
  chatId: string | null;
  query: string;
  filters: SearchFilters;
  steps: Step[];
  searching: boolean;
  results: Decision[];
  counts: Record<string, number>;
  notice?: string | null;
  searchError?: string;
  selected: string[];
  messages: CaselawMessage[];
  suggestion?: string | null;
  asking: boolean;
  /** A stored conversation being read back. */
  loading?: boolean;
  loadError?: string;
}

export const chatTexts = {
  noTextIn45: "Yanıt 45 saniyede gelmedi. Tekrar deneyin.",
  stalled: "Bağlantı durdu, cevap yarıda kaldı. Tekrar deneyin.",
  empty: "Bu soruya cevap üretilemedi. Lütfen tekrar deneyin.",
  searchError: "Arama hatası",
  restoreError: "Restore arama hatası",
  loadError: "Sohbet yüklenemedi",
} as const;

const uuid = () => crypto.randomUUID();
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function filterChips(filters: SearchFilters): string[] {
  const chips = [...(filters.court ?? []).map(courtLabel), ...(filters.category ?? []).map((c) => categoryLabels[c] ?? c)];
  if (filters.dateFrom || filters.dateTo) {
    const from = filters.dateFrom?.slice(0, 4);
    const to = filters.dateTo?.slice(0, 4);
    chips.push(from && to && from !== to ? `${from}–${to}` : (from ?? to ?? ""));
  }
  return chips.filter(Boolean);
}

function finalText(results: Decision[], anyFilter: boolean): string {
  if (results.length) return `${results.length} karar bulundu. En alakalı: '${results[0].title ?? courtLabel(results[0].court)}'`;
  return anyFilter ? stepTexts.bosFiltreli : stepTexts.bos;
}

const strings = (value: unknown): string[] | undefined => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : undefined);

/** A stored message row as the case-law thread shows it. */
function storedMessage(message: StoredMessage): CaselawMessage {
  const citations = Array.isArray(message.citations)
    ? (message.citations as { decisionId?: unknown; section?: unknown }[])
        .filter((c) => c && typeof c.decisionId === "string")
        .map((c) => ({ decisionId: c.decisionId as string, section: String(c.section ?? "") }))
    : undefined;
  return {
    id: message.id ?? uuid(),
    kind: message.kind,
    text: message.text,
    status: message.status,
    error: typeof message.error === "string" ? message.error : undefined,
    selectedIds: strings(message.selectedIds),
    filterChips: strings(message.filterChips),
    citations,
  };
}

export interface CaselawHooks {
  onChatCreated?(id: string): void;
  onListsChanged?(): void;
}

export class CaselawSession {
  private state: CaselawState = { chatId: null, query: "", filters: {}, steps: [], searching: false, results: [], counts: {}, selected: [], messages: [], asking: false };
  private readonly listeners = new Set<() => void>();
  private searchCounter = 0;
  private chatPending: Promise<string | null> | null = null;
  private lastAskedSelection: string[] = [];
  private abort: AbortController | null = null;

  constructor(private readonly hooks: CaselawHooks = {}) {}

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
  getState = () => this.state;

  private set(patch: Partial<CaselawState>) {
    this.state = { ...this.state, ...patch };
    this.listeners.forEach((l) => l());
  }

  private step(key: Step["key"], patch: Partial<Step>) {
    this.set({ steps: this.state.steps.map((s) => (s.key === key ? { ...s, ...patch } : s)) });
  }

  cancelAll() {
    this.searchCounter++;
    this.abort?.abort();
  }

  private ensureChat(title: string): Promise<string | null> {
    if (this.state.chatId) return Promise.resolve(this.state.chatId);
    this.chatPending ??= createChat({ mode: "karar", title: title || "Karar araması" })
      .then((row) => {
        this.set({ chatId: row.id });
        this.hooks.onChatCreated?.(row.id);
        return row.id;
      })
      .catch(() => null);
    return this.chatPending;
  }

  /**
   * The search from the input, with its progress steps. `quiet` searches log nothing; a `stored`
   * search is one read back from its conversation, whose row already holds it.
   */
  async runSearchWithSteps(text: string, given: SearchFilters = {}, { quiet = false, stored = false }: { quiet?: boolean; stored?: boolean } = {}): Promise<void> {
    const query = text.trim();
    const counter = ++this.searchCounter;
    const stale = () => counter !== this.searchCounter;
    const thisYear = new Date().getFullYear();
    let filters: SearchFilters = cleanFilters({ court: given.court, category: given.category, outcome: given.outcome, dateFrom: given.dateFrom, dateTo: given.dateTo, chamber: given.chamber, kararTipi: given.kararTipi });
    const years = query ? yearsInQuery(query, thisYear) : null;
    if (years) filters = { ...filters, dateFrom: `${years.from}-01-01`, dateTo: `${years.to}-12-31` };
    const chips = filterChips(filters);
    const started = performance.now();
    this.set({ query, filters, steps: initialSteps(query, [], chips, filters), searching: true, results: [], counts: {}, notice: null, searchError: undefined, selected: [], suggestion: null });

    // In the background: the conversation row with the search.
    void this.ensureChat(query).then((chatId) => {
      if (chatId && !stored) void updateChat(chatId, { mode: "karar", last_query: query, last_filters: filters as Record<string, unknown> }).then(() => this.hooks.onListsChanged?.());
    });

    const mask = maskePaketi();
    const think = this.thinkInto(mask.gizleSorgu(query), chips.length, stale);
    const request = { query: mask.gizleSorgu(query), limit: 50, filters: { ...filters, court: filters.court ? mapCourtFilters(filters.court) : undefined }, isId: uuid() };
    const search = searchArchive({ ...request, filters: cleanFilters(request.filters) }, stale);
    const courtsDone = this.animateCourts(search, stale);

    await think;
    if (stale()) return;
    for (const key of ["cerceve", "kanun", "emsal"] as const) {
      if (!this.state.steps.some((s) => s.key === key)) continue;
      this.step(key, { status: "active" });
      await wait(250);
      if (stale()) return;
      this.step(key, { status: "done" });
    }
    this.step("mahkeme", { status: "active" });
    let response: SearchResponse;
    try {
      response = await search;
    } catch (error) {
      if (stale()) return;
      const message = stored ? chatTexts.restoreError : error instanceof Error && error.message ? error.message : chatTexts.searchError;
      this.step("mahkeme", { status: "done", detail: stepTexts.hata, failed: true });
      this.set({ searching: false, searchError: message });
      return;
    }
    await courtsDone;
    if (stale()) return;
    const results = response.results.map((d) => ({ ...d }));
    // Inferred filters fill only what the user left empty.
    const inferred = response.inferred_filters ?? {};
    const merged: SearchFilters = { ...filters };
    for (const [key, value] of Object.entries(inferred) as [keyof SearchFilters, never][])
      if (merged[key] === undefined || (Array.isArray(merged[key]) && !(merged[key] as unknown[]).length)) merged[key] = value;
    this.finishCourts(results);
    this.step("mahkeme", { status: "done" });
    if (this.state.steps.some((s) => s.key === "siralama")) {
      this.step("siralama", { status: "active" });
      await wait(200);
      this.step("siralama", { status: "done" });
    }
    const anyFilter = Object.keys(cleanFilters(filters)).length > 0;
    this.step("sonuc", { status: "done", detail: finalText(results, anyFilter), chips: topCategories(results, categoryLabels) });
    this.set({ searching: false, results, filters: merged, notice: response.notice ?? null });
    this.countCitations(results, stale);
    if (!quiet) {
      const props = { mode: "karar", ms: Math.round(performance.now() - started), engine: response.mode ?? "", filters: anyFilter, live_recommended: Boolean(response.live_recommended), n: results.length };
      void logClientEvent("search_done", props);
      if (!results.length) void logClientEvent("search_empty", props);
    }
    const chatId = this.state.chatId;
    if (chatId) setTimeout(() => void writeSnapshot(chatId, "karar", query, filters, { sonuclar: this.state.results }), 1500);
    if (response.live_recommended) void this.liveTakeover(response.derived_query || query, merged, results, stale, quiet);
  }

  private countCitations(results: Decision[], stale: () => boolean) {
    void citationCounts(results.map((r) => r.id))
      .then((counts) => !stale() && this.set({ counts }))
      .catch(() => {});
  }

  /**
   * Reopens a stored case-law conversation: its questions and answers, its search and filters, and
   * the result list from the snapshot when it belongs to the same search, else searched again quietly.
   */
  async open(chatId: string): Promise<void> {
    const counter = ++this.searchCounter;
    const stale = () => counter !== this.searchCounter;
    this.chatPending = Promise.resolve(chatId);
    this.set({ chatId, loading: true, loadError: undefined });
    let read: Awaited<ReturnType<typeof getChatWithMessages>>;
    try {
      const mask = maskePaketi();
      await maskeHaritasiniYukle().catch(() => {});
      read = await getChatWithMessages(chatId, (text) => mask.geriCevir(text));
    } catch (error) {
      if (!stale()) this.set({ loading: false, loadError: error instanceof Error && error.message ? error.message : chatTexts.loadError });
      return;
    }
    if (stale()) return;
    const messages = read.messages.map(storedMessage);
    this.lastAskedSelection = [...messages].reverse().find((m) => m.kind === "user")?.selectedIds ?? [];
    const query = read.chat.last_query ?? "";
    const filters = (read.chat.last_filters ?? {}) as SearchFilters;
    this.set({ loading: false, messages, query });
    const snapshot = await readSnapshot(chatId, "karar", query, filters).catch(() => null);
    if (stale()) return;
    if (snapshot) this.showStored(query, filters, snapshot.sonuclar as Decision[], stale);
    else await this.runSearchWithSteps(query, filters, { quiet: true, stored: true });
  }

  /** A result list read back from its snapshot, with the steps of the search that found it. */
  private showStored(query: string, filters: SearchFilters, results: Decision[], stale: () => boolean) {
    const steps = initialSteps(query, [], filterChips(filters), filters).map((s): Step => ({ ...s, status: "done" }));
    this.set({ query, filters, steps, searching: false, results, counts: {}, notice: null, searchError: undefined, selected: [] });
    this.finishCourts(results);
    this.step("sonuc", { detail: finalText(results, Object.keys(cleanFilters(filters)).length > 0), chips: topCategories(results, categoryLabels) });
    this.countCitations(results, stale);
  }

  private async liveTakeover(query: string, filters: SearchFilters, archive: Decision[], stale: () => boolean, quiet: boolean) {
    const started = performance.now();
    try {
      const mask = maskePaketi();
      const db_context = archive.slice(0, 20).map((d) => ({
        id: d.id,
        title: d.title,
        chamber: d.chamber,
        case_number: d.case_number,
        snippet: (d.summary || d.legal_principle || d.content || "").replace(/\s+/g, " ").slice(0, 300),
      }));
      const live = await searchLive({ query: mask.gizleSorgu(query), filters: cleanFilters(filters), db_context, isId: uuid() });
      if (stale()) return;
      const results = mergeLive(this.state.results, live.results, live.live_kind ?? "", live.live_order ?? []);
      this.set({ results });
      if (!quiet)
        void logClientEvent("search_done", { mode: "canli", ms: Math.round(performance.now() - started), kind: live.live_kind ?? "", source: live.live_source ?? "", merged: results.length, n: live.results.length });
    } catch (error) {
      console.warn("[live] canlı takviye başarısız", error instanceof Error ? error.message : error);
    }
  }

  /** The first step shows the thinking stream; it ends with it or after 8 s, not before its minimum. */
  private async thinkInto(query: string, chips: number, stale: () => boolean): Promise<void> {
    const started = performance.now();
    let streamEnd = -1;
    const controller = new AbortController();
    const stream = (async () => {
      if (!query) return;
      try {
        const response = await callServerFunction("morun-think", { query }, controller.signal);
        let text = "";
        await readEventStream(response.body!, (event: WireEvent) => {
          if (event.type === "text" && typeof event.delta === "string" && !stale()) {
            text += event.delta;
            this.step("soru", { detail: text });
          }
        });
      } catch {
        /* the step ends on its timer */
      }
    })().finally(() => (streamEnd = performance.now() - started));
    await Promise.race([stream, wait(8000)]);
    const endAt = firstStepEndMs(chips, streamEnd < 0 ? -1 : Math.round(streamEnd));
    const left = endAt - (performance.now() - started);
    if (left > 0) await wait(left);
    controller.abort();
    if (!stale()) this.step("soru", { status: "done" });
  }

  /** Chambers advance on timers (180 ms while the search runs, 40 ms after); the last waits for it. */
  private async animateCourts(search: Promise<unknown>, stale: () => boolean): Promise<void> {
    let finished = false;
    void search.catch(() => {}).finally(() => (finished = true));
    const courts = this.state.steps.find((s) => s.key === "mahkeme")?.courts ?? [];
    for (let i = 0; i < courts.length; i++) {
      for (let c = 0; c < courts[i].chambers.length; c++) {
        if (i === courts.length - 1 && c === courts[i].chambers.length - 1) await search.catch(() => {});
        else await wait(finished ? 40 : 180);
        if (stale()) return;
        const current = this.state.steps.find((s) => s.key === "mahkeme")?.courts ?? [];
        this.step("mahkeme", { courts: current.map((p, j) => (j === i ? { ...p, scanned: c + 1 } : p)) });
      }
    }
  }

  private finishCourts(results: Decision[]) {
    const current = this.state.steps.find((s) => s.key === "mahkeme")?.courts ?? [];
    this.step("mahkeme", {
      courts: current.map((p) => {
        const found = results.filter((r) => r.court === p.court);
        return { ...p, scanned: p.chambers.length, found: found.length, numbers: found.slice(0, 3).map((r) => r.case_number ?? "").filter(Boolean) };
      }),
    });
  }

  toggleSelected(id: string) {
    const selected = this.state.selected.includes(id) ? this.state.selected.filter((s) => s !== id) : [...this.state.selected, id];
    this.set({ selected });
  }

  /** A summary from the pane is handed back so the list shows it too. */
  setSummary(id: string, summary: string) {
    this.set({ results: this.state.results.map((r) => (r.id === id ? { ...r, summary } : r)) });
  }

  /** A question about the selected (else the first) decisions. */
  async submitChat(text: string, { caseContext, caseFileId }: { caseContext?: string; caseFileId?: string | null } = {}): Promise<void> {
    const question = text.trim();
    if (!question || this.state.asking) return;
    const selected = [...this.state.selected];
    const userId = uuid();
    const answerId = uuid();
    const history = this.state.messages.slice(-10).map((m) => ({ role: m.kind, text: m.text }));
    const byId = new Map(this.state.results.map((d) => [d.id, d]));
    const label = (id: string) => {
      const d = byId.get(id);
      return d ? decisionContextLabel(d) : id;
    };
    const contextChange = {
      added: selected.filter((id) => !this.lastAskedSelection.includes(id)).map(label),
      removed: this.lastAskedSelection.filter((id) => !selected.includes(id)).map(label),
    };
    this.lastAskedSelection = selected;
    const chips = filterChips(this.state.filters);
    this.set({
      asking: true,
      messages: [
        ...this.state.messages,
        { id: userId, kind: "user", text: question, selectedIds: selected, filterChips: chips },
        { id: answerId, kind: "assistant", text: "", status: "streaming", citations: [] },
      ],
    });
    // The turn is kept with the search's conversation, so reopening it shows the thread.
    const saved = this.ensureChat(this.state.query || question).then(async (chatId) => {
      if (!chatId) return null;
      const stored = await appendMessages(chatId, [
        { id: userId, kind: "user", text: question, selectedIds: selected, filterChips: chips },
        { id: answerId, kind: "assistant", text: "", status: "streaming" },
      ]);
      return stored ? chatId : null;
    });
    const patch = (p: Partial<CaselawMessage> | ((m: CaselawMessage) => Partial<CaselawMessage>)) =>
      this.set({ messages: this.state.messages.map((m) => (m.id === answerId ? { ...m, ...(typeof p === "function" ? p(m) : p) } : m)) });

    const mask = maskePaketi();
    const masking = mask.aktif;
    const query = caseContext && masking ? `${question}\n\n[Müvekkil dosyası]:\n${caseContext}` : question;
    const body = {
      query: mask.gizle(query),
      history: mask.gecmis(history),
      selectedIds: selected,
      priorResultIds: this.state.results.slice(0, 10).map((d) => d.id),
      caseFileId: caseContext && masking ? null : (caseFileId ?? null),
      contextChange,
      filters: cleanFilters(this.state.filters),
    };
    const controller = new AbortController();
    this.abort = controller;
    let pending = "";
    let ended = false;
    let failed = false;
    const timer = setInterval(() => {
      if (pending) {
        const { shown, rest } = typewriterTake(pending);
        pending = rest;
        patch((m) => ({ text: m.text + shown }));
      } else if (ended) finish();
    }, 16);
    let finished = false;
    const finish = (error?: string) => {
      if (finished) return;
      finished = true;
      clearInterval(timer);
      clearTimeout(firstText);
      clearTimeout(stall);
      if (error) patch((m) => ({ text: m.text + pending, status: "error", error }));
      else patch((m) => (m.text.trim() ? { status: "done" } : { status: "error", error: chatTexts.empty }));
      this.set({ asking: false });
      void this.storeAnswer(saved, answerId);
    };
    const firstText = setTimeout(() => {
      failed = true;
      controller.abort();
      finish(chatTexts.noTextIn45);
    }, 45_000);
    let stall: ReturnType<typeof setTimeout> | undefined;
    const onEvent = mask.sar((event: WireEvent) => {
      if (failed) return;
      if (event.type === "text" && typeof event.delta === "string") {
        clearTimeout(firstText);
        clearTimeout(stall);
        stall = setTimeout(() => {
          failed = true;
          showToast(chatTexts.stalled);
          controller.abort();
          ended = true;
        }, 40_000);
        pending += event.delta;
      } else if (event.type === "citation" && typeof event.decisionId === "string") {
        patch((m) => ({ citations: [...(m.citations ?? []), { decisionId: event.decisionId as string, section: String(event.marker ?? "") }] }));
      } else if (event.type === "meta") {
        const suggestion = (event.suggestedReSearch as { query?: string } | undefined)?.query;
        if (suggestion) this.set({ suggestion, selected: [] });
      } else if (event.type === "done") {
        ended = true;
      } else if (event.type === "error") {
        failed = true;
        handleServerCode(event.code as string | undefined, { kind: "ozet" as never, feature: "karar" });
        finish(String(event.message ?? chatTexts.empty));
      }
    });
    try {
      const response = await callServerFunction("morun-chat", body, controller.signal);
      await readEventStream(response.body!, onEvent);
      onEvent.bosalt();
      ended = true;
    } catch (error) {
      if (failed) return;
      if (error instanceof ServerError) handleServerCode(error.code, { feature: "karar" });
      finish(error instanceof Error && error.message ? error.message : chatTexts.empty);
    }
  }

  private async storeAnswer(saved: Promise<string | null>, id: string): Promise<void> {
    if (!(await saved)) return;
    const message = this.state.messages.find((m) => m.id === id);
    if (message) await updateMessage(id, { text: message.text, status: message.status, error: message.error ?? null, citations: message.citations ?? null });
  }

  /** Pins a decision to the next question. */
  pin(id: string) {
    if (!this.state.selected.includes(id)) this.set({ selected: [...this.state.selected, id] });
  }
}
