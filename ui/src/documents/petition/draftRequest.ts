// One request to the drafting function, from sending to the last event: the events are passed on
// as they come (restored from placeholders by the request's masking session), and when the
// connection drops the finished job is collected from the recovery table, delivering only what had
// not arrived yet.
import { readEventStream, rescuedTail, type WireEvent } from "../../engine/conversation";

export type DraftEvent =
  | { type: "chat"; delta: string }
  | { type: "text"; delta: string }
  | { type: "done"; truncated?: boolean }
  | { type: "error"; message: string; code?: string };

export const KOPMA_HATASI = "Bağlantı koptu ve sonuç alınamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.";
export const BOS_YANIT = "Sunucudan yanıt alınamadı. Tekrar deneyin.";

/** What the runner needs from outside; the application's defaults are in `draftDeps.ts`. */
export interface DraftDeps {
  post(body: object, signal: AbortSignal): Promise<Response>;
  /** Whether a failure to send is a dropped connection (rather than a refusal or a cancellation). */
  isConnectionDrop(error: unknown): boolean;
  /** The recovery row of a job, consumed when found: `metin` and `veri`, unrestored. */
  takeRecovered(isId: string): Promise<{ metin: string | null; veri: unknown } | null>;
  restore(text: string): string;
  offline(): boolean;
  now(): number;
  sleep(ms: number): Promise<void>;
  /** Recorded after every successful request (the case file's AI-use log, when one is linked). */
  audit?(): void;
}

const pollMs = 4_000;
const deadlineMs = 75_000;
const offlineDeadlineMs = 10_000;

async function refusal(response: Response): Promise<DraftEvent> {
  let body: Record<string, unknown> = {};
  try {
    body = JSON.parse(await response.text()) as Record<string, unknown>;
  } catch {
    /* not JSON: the generic message */
  }
  const message = typeof body.error === "string" && body.error ? body.error : `Sunucuda bir sorun oluştu, lütfen tekrar deneyin. (kod ${response.status})`;
  return typeof body.code === "string" ? { type: "error", message, code: body.code } : { type: "error", message };
}

/** Runs one request; resolves once the last event has been handed over (or on cancellation). */
export async function runDraftRequest(body: { isId: string } & Record<string, unknown>, onEvent: (e: DraftEvent) => void, signal: AbortSignal, deps: DraftDeps): Promise<void> {
  let chat = "";
  let text = "";
  let finished = false;
  const pass = (e: DraftEvent) => {
    if (signal.aborted) return;
    if (e.type === "chat") chat += e.delta;
    if (e.type === "text") text += e.delta;
    if (e.type === "done" || e.type === "error") finished = true;
    onEvent(e);
  };

  const recover = async (limitMs: number) => {
    const until = deps.now() + limitMs;
    for (;;) {
      if (signal.aborted) return;
      const row = await deps.takeRecovered(body.isId).catch(() => null);
      if (row && ((row.metin ?? "").trim() || row.veri != null)) {
        const veri = (row.veri ?? {}) as { draft?: unknown; truncated?: unknown };
        const metin = deps.restore(row.metin ?? "");
        const chatRest = chat ? rescuedTail(chat, metin) : metin;
        if (chatRest) pass({ type: "chat", delta: chatRest });
        const draft = typeof veri.draft === "string" ? deps.restore(veri.draft) : "";
        const textRest = text ? rescuedTail(text, draft) : draft;
        if (textRest) pass({ type: "text", delta: textRest });
        pass(veri.truncated === true ? { type: "done", truncated: true } : { type: "done" });
        return;
      }
      if (deps.now() + pollMs > until || signal.aborted) break;
      await deps.sleep(pollMs);
    }
    if (!signal.aborted) pass({ type: "error", message: KOPMA_HATASI });
  };

  let response: Response;
  try {
    response = await deps.post(body, signal);
  } catch (error) {
    if (signal.aborted) return;
    if (deps.isConnectionDrop(error)) return recover(deps.offline() ? offlineDeadlineMs : deadlineMs);
    return pass({ type: "error", message: (error instanceof Error && error.message) || "Bağlantı hatası" });
  }
  if (!response.ok) return pass(await refusal(response));
  deps.audit?.();
  if (!response.body) return pass({ type: "error", message: BOS_YANIT });
  try {
    await readEventStream(response.body, (event: WireEvent) => {
      if (event.type === "chat" || event.type === "text") pass({ type: event.type, delta: deps.restore(String(event.delta ?? "")) });
      else if (event.type === "done") pass(event.truncated === true ? { type: "done", truncated: true } : { type: "done" });
      else if (event.type === "error") pass({ type: "error", message: deps.restore(String(event.message ?? "Bağlantı hatası")), ...(typeof event.code === "string" ? { code: event.code } : {}) });
    });
  } catch {
    if (signal.aborted) return;
    return recover(deadlineMs);
  }
  if (!finished && !signal.aborted) await recover(deadlineMs);
}
