// The conversation rules of the engine: reading the streaming functions' event streams, the
// typewriter, history and query of a turn, the questions card, the follow-up router, healing of
// stored answers, filter signatures, search snapshots and petition draft versions. Every length
// is counted in UTF-16 units, as JavaScript strings count.
import { engineExports } from "./index";

/** An event as it comes off the wire: JSON with a `type`. Masking restores placeholders in it as it is. */
export type WireEvent = { type?: unknown } & Record<string, unknown>;

/** A calendar entry the answer created (`hatirlatici`). */
export interface CalendarEntryEvent {
  id: string;
  label: string;
  dueDate: string;
  dueTime?: string;
}

/**
 * The events of the streaming server functions, each with its fields checked: a field of the wrong
 * kind reads as absent (an empty text, an empty list), so a handler never casts. Types this client
 * does not act on arrive as `other`.
 */
export type StreamEvent =
  | { type: "text"; delta: string }
  | { type: "done" }
  | { type: "error"; message: string; code?: string }
  | { type: "stage"; stage: Stage }
  | {
      type: "sources";
      decisions: unknown[];
      statutes: unknown[];
      explicit?: boolean;
      statutesExplicit?: boolean;
      searchQuery?: string;
      filters?: unknown;
      statuteFilters?: unknown;
    }
  | { type: "suggest"; items: unknown[] }
  | { type: "hatirlatici"; entry: CalendarEntryEvent }
  | { type: "sure" | "gundem"; card: Record<string, unknown> }
  | { type: "summary"; text: string }
  | { type: "plan"; titles: string[] }
  | { type: "step"; idx: number }
  | { type: "decisions"; decisions: unknown[] }
  | { type: "other"; name: string };

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const optionalText = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const optionalFlag = (value: unknown): boolean | undefined => (typeof value === "boolean" ? value : undefined);
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** Reads one wire event into the typed union. */
export function streamEvent(wire: WireEvent): StreamEvent {
  const { type, ...fields } = wire;
  switch (type) {
    case "text":
      return { type, delta: textOf(fields.delta) };
    case "done":
      return { type };
    case "error":
      return { type, message: textOf(fields.message), code: optionalText(fields.code) };
    case "stage":
      return {
        type,
        stage: { key: textOf(fields.key), label: optionalText(fields.label), status: optionalText(fields.status), detail: optionalText(fields.detail) },
      };
    case "sources":
      return {
        type,
        decisions: listOf(fields.decisions),
        statutes: listOf(fields.statutes),
        explicit: optionalFlag(fields.explicit),
        statutesExplicit: optionalFlag(fields.statutesExplicit),
        searchQuery: optionalText(fields.searchQuery),
        filters: fields.filters,
        statuteFilters: fields.statuteFilters,
      };
    case "suggest":
      return { type, items: listOf(fields.items) };
    case "hatirlatici":
      return {
        type,
        entry: { id: textOf(fields.id), label: textOf(fields.label), dueDate: textOf(fields.dueDate), dueTime: optionalText(fields.dueTime) || undefined },
      };
    case "sure":
    case "gundem":
      return { type, card: fields };
    case "summary":
      return { type, text: textOf(fields.text) };
    case "plan":
      return { type, titles: listOf(fields.items).map((item) => textOf((item as { title?: unknown } | null)?.title)) };
    case "step":
      return typeof fields.idx === "number" && Number.isInteger(fields.idx) && fields.idx >= 0 ? { type, idx: fields.idx } : { type: "other", name: type };
    case "decisions":
      return { type, decisions: listOf(fields.decisions) };
    default:
      return { type: "other", name: typeof type === "string" ? type : "" };
  }
}

interface EngineStreamReader {
  push(chunk: Uint8Array): string;
  finish(): void;
  delete(): void;
}

export interface Stage {
  key: string;
  label?: string;
  status?: string;
  detail?: string;
}

/** The part of a workspace message the rules read. */
export interface ConversationMessage {
  id?: string;
  kind: "user" | "assistant";
  text: string;
  status?: "streaming" | "done" | "error";
  variant?: string;
  sources?: unknown[];
  [field: string]: unknown;
}

export interface HistoryEntry {
  role: "user" | "assistant";
  text: string;
}

export interface ConversationSummary {
  chatId: string;
  text: string;
  covered: number;
}

export interface HistoryRequest {
  history: HistoryEntry[];
  /** Present when the entries it covers were left out of `history`. */
  summary?: string;
  /** How many history entries the next summary will cover. */
  covers: number;
}

export interface QueryParts {
  question: string;
  /** The attachments' text as laid out by document intake. */
  attachments?: string;
  site?: { site: string; findings: string };
  caseContext?: { text: string; documents?: number; decisions?: number; statutes?: number; truncated?: boolean };
  pinned?: { text: string }[];
}

export interface Question {
  soru: string;
  secenekler: string[];
  coklu: boolean;
}

export interface QuestionAnswer {
  soru: string;
  secilen: string[];
  /** The typed free answer ("Diğer, kendiniz yazın"). */
  serbest?: string;
}

export interface FollowUpContext {
  draftOpen?: boolean;
  attachments?: { name: string; kind: string; chars: number }[];
  /** A draft was prepared in the last 8 messages. */
  draftPreparedRecently?: boolean;
  /** A finished draft of the last 8 messages is open or can be opened. */
  finishedDraftRecently?: boolean;
  messages?: ConversationMessage[];
}

export type FollowUpRoute =
  | { route: "draft-instruction" | "draft-change" | "sohbet" }
  | { route: "review-attachment"; attachment: string }
  | { route: "counter" | "research"; answerId: string };

/** A `chat_messages` row as read from the backend. */
export interface MessageRow {
  id: string;
  kind: "user" | "assistant";
  text: string | null;
  status: string | null;
  error?: string | null;
  meta?: Record<string, unknown> | null;
  created_at?: string | number;
  [column: string]: unknown;
}

/** A recovery row with `metin` already restored from placeholders. */
export interface RescuedEntry {
  metin: string;
  veri?: unknown;
}

export interface HealResult {
  rows: MessageRow[];
  /** Rows changed by healing, to be written back. */
  updated: MessageRow[];
  /** Message ids whose recovery rows were used and are to be deleted. */
  used: string[];
}

/** A workspace message made from a row; `pending` answers wait `pendingMs` for the server's copy. */
export type StoredMessage = ConversationMessage & { createdAt?: number; pending?: boolean; pendingMs?: number };

export type RecoveryOutcome = "stored" | "kept" | "error";

export interface DraftVersion {
  v: number;
  text: string;
  at: number;
}

interface ConversationExports {
  ConversationEventStreamReader: new () => EngineStreamReader;
  conversationTypewriterStep(pending: number): number;
  conversationTypewriterTake(pending: string): string;
  conversationMergeStage(stages: string, event: string): string;
  conversationBuildHistory(messages: string, summary: string, chatId: string): string;
  conversationCounterHistory(messages: string): string;
  conversationResearchContext(messages: string, excludeIds: string, summary: string): string;
  conversationComposeQuery(parts: string): string;
  conversationChatTitle(question: string): string;
  conversationParseQuestions(answer: string): string;
  conversationStripQuestions(answer: string): string;
  conversationComposeQuestionAnswers(answers: string): string;
  conversationRouteFollowUp(text: string, context: string): string;
  conversationHasLeftoverPlaceholder(text: string): boolean;
  conversationHealCandidates(rows: string): string;
  conversationHealRows(rows: string, rescues: string): string;
  conversationMessageFromRow(row: string, nowMs: number): string;
  conversationRecoveryOutcome(shown: string, stored: string | null): string;
  conversationRescuedTail(received: string, stored: string): string;
  conversationFilterSignature(value: string): string;
  conversationSearchSignature(query: string, filters: string): string;
  conversationSlimSnapshot(payload: string): string;
  conversationRotateDraftVersions(stored: string, incoming: string, nowMs: number): string;
}

const engine = () => engineExports<ConversationExports>();
const json = (value: unknown): string => JSON.stringify(value ?? null);

/**
 * Incremental reader of an event stream: feed it the body's chunks as they arrive; it returns the
 * events each chunk completes. Holds engine memory: call `dispose()` when done.
 */
export class EventStreamReader {
  private reader: EngineStreamReader | undefined = new (engine().ConversationEventStreamReader)();

  push(chunk: Uint8Array): WireEvent[] {
    if (!this.reader) throw new Error("Okuyucu kapatıldı.");
    return JSON.parse(this.reader.push(chunk)) as WireEvent[];
  }

  /** The body ended: a partial block left over is dropped. */
  finish(): void {
    this.reader?.finish();
  }

  dispose(): void {
    this.reader?.delete();
    this.reader = undefined;
  }
}

/**
 * Reads a streaming function's body and hands each event, as it came, to `onEvent` in order (the
 * masking layer restores it before `streamEvent` reads it). Resolves when the body ends (whether or
 * not a `done` came); rejects when reading fails.
 */
export async function readEventStream(
  body: ReadableStream<Uint8Array>,
  onEvent: (event: WireEvent) => void,
): Promise<void> {
  const reader = new EventStreamReader();
  const source = body.getReader();
  try {
    for (;;) {
      const { done, value } = await source.read();
      if (done) break;
      for (const event of reader.push(value)) onEvent(event);
    }
    reader.finish();
  } finally {
    reader.dispose();
    source.releaseLock();
  }
}

/** Characters the typewriter moves per 16 ms tick. */
export const typewriterStep = (pendingLength: number): number => engine().conversationTypewriterStep(pendingLength);

/** One typewriter tick: what moves to the visible text now, and what stays pending. */
export function typewriterTake(pending: string): { shown: string; rest: string } {
  const [shown, rest] = JSON.parse(engine().conversationTypewriterTake(pending)) as [string, string];
  return { shown, rest };
}

export const mergeStage = (stages: Stage[], stage: Stage): Stage[] =>
  JSON.parse(engine().conversationMergeStage(json(stages), json(stage))) as Stage[];

export const buildHistory = (
  messages: ConversationMessage[],
  summary: ConversationSummary | null,
  chatId: string,
): HistoryRequest => JSON.parse(engine().conversationBuildHistory(json(messages), json(summary), chatId)) as HistoryRequest;

export const counterHistory = (messages: ConversationMessage[]): HistoryEntry[] =>
  JSON.parse(engine().conversationCounterHistory(json(messages))) as HistoryEntry[];

/** Context of a deep-research turn; `excludeIds`: the answer asked about and the question before it. */
export const researchContext = (
  messages: ConversationMessage[],
  excludeIds: string[],
  summary: string | null,
): string => engine().conversationResearchContext(json(messages), json(excludeIds), summary ?? "");

export const composeQuery = (parts: QueryParts): string => engine().conversationComposeQuery(json(parts));

/** The conversation's title from its first question, or null when the question is blank. */
export const chatTitle = (question: string): string | null =>
  JSON.parse(engine().conversationChatTitle(question)) as string | null;

export const parseQuestions = (answer: string): Question[] =>
  JSON.parse(engine().conversationParseQuestions(answer)) as Question[];

export const stripQuestions = (answer: string): string => engine().conversationStripQuestions(answer);

export const composeQuestionAnswers = (answers: QuestionAnswer[]): string =>
  engine().conversationComposeQuestionAnswers(json(answers));

/** Where a text typed into a running conversation goes; the workspace carries the route out. */
export const routeFollowUp = (text: string, context: FollowUpContext): FollowUpRoute =>
  JSON.parse(engine().conversationRouteFollowUp(text, json(context))) as FollowUpRoute;

export const hasLeftoverPlaceholder = (text: string): boolean => engine().conversationHasLeftoverPlaceholder(text);

/** Ids of the assistant rows to look up in the recovery table. */
export const healCandidates = (rows: MessageRow[]): string[] =>
  JSON.parse(engine().conversationHealCandidates(json(rows))) as string[];

export const healRows = (rows: MessageRow[], rescues: Record<string, RescuedEntry>): HealResult =>
  JSON.parse(engine().conversationHealRows(json(rows), json(rescues))) as HealResult;

export const messageFromRow = (row: MessageRow, nowMs: number): StoredMessage =>
  JSON.parse(engine().conversationMessageFromRow(json(row), nowMs)) as StoredMessage;

export const recoveryOutcome = (shown: string, stored: string | null): RecoveryOutcome =>
  engine().conversationRecoveryOutcome(shown, stored) as RecoveryOutcome;

/** What a research report's stored text adds beyond the part already received ("" when unrelated). */
export const rescuedTail = (received: string, stored: string): string =>
  engine().conversationRescuedTail(received, stored);

export const filterSignature = (value: unknown): string => engine().conversationFilterSignature(json(value));

export const searchSignature = (query: string, filters: unknown): string =>
  engine().conversationSearchSignature(query, json(filters));

/** The snapshot payload to write, or null when it is too large even when cut to 20 results. */
export const slimSnapshot = <Payload extends { sonuclar: unknown[] }>(payload: Payload): Payload | null =>
  JSON.parse(engine().conversationSlimSnapshot(json(payload))) as Payload | null;

/** `incoming` last_filters with `draftSurumler` carried forward and, when superseded, the stored draft added. */
export const rotateDraftVersions = <Filters extends Record<string, unknown>>(
  stored: Record<string, unknown> | null,
  incoming: Filters,
  nowMs: number,
): Filters & { draftSurumler?: DraftVersion[] } =>
  JSON.parse(engine().conversationRotateDraftVersions(json(stored), json(incoming), nowMs)) as Filters & {
    draftSurumler?: DraftVersion[];
  };
