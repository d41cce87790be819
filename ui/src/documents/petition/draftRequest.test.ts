import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { loadEngine } from "../../engine/index";
import type { SupabaseClient } from "@supabase/supabase-js";
import { KOPMA_HATASI, runDraftRequest, type DraftDeps, type DraftEvent } from "./draftRequest";

// The drafting request against the real local backend: its scripted stream is cut by the gateway
// and the recovery row is written as the gateway writes it, read back through supabase-js. Only
// the clock is the test's, so that minutes of polling take no time.
interface TestBackend {
  url: string;
  anonKey: string;
  serviceKey: string;
  registerFixture(name: string, spec: object): Promise<void>;
  stop(): Promise<void>;
}
interface Helpers {
  startTestBackend(): Promise<TestBackend>;
  signedInClient(backend: TestBackend): Promise<{ client: SupabaseClient; user: { id: string }; session: { access_token: string } }>;
  makeClient(backend: TestBackend, options: { key: string }): SupabaseClient;
}
let backend: TestBackend;
let user: Awaited<ReturnType<Helpers["signedInClient"]>>;
let service: SupabaseClient;

beforeAll(async () => {
  // supabase-js wants a WebSocket class at creation; Node 20 has none of its own.
  (globalThis as { WebSocket?: unknown }).WebSocket ??= WebSocket;
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
  const helpers = fileURLToPath(new URL("../../../../backend/tests/helpers.mjs", import.meta.url));
  const { startTestBackend, signedInClient, makeClient } = (await import(/* @vite-ignore */ helpers)) as Helpers;
  backend = await startTestBackend();
  user = await signedInClient(backend);
  service = makeClient(backend, { key: backend.serviceKey });
}, 120_000);
afterAll(async () => backend?.stop());

interface Run {
  events: DraftEvent[];
  polls: number[];
}

async function run(opts: { events?: object[]; cutAfter?: number; unreachable?: boolean; offline?: boolean; row?: { at: number; metin: string; veri: unknown } }): Promise<Run> {
  const isId = crypto.randomUUID();
  if (opts.events) await backend.registerFixture("morun-dilekce", { events: opts.events.map((data) => ({ data })), cut_after: opts.cutAfter, times: 1 });
  let clock = 0;
  const polls: number[] = [];
  const deps: DraftDeps = {
    post: (body, signal) =>
      fetch(opts.unreachable ? "http://127.0.0.1:9/functions/v1/morun-dilekce" : `${backend.url}/functions/v1/morun-dilekce`, {
        method: "POST",
        headers: { "Content-Type": "application/json", apikey: backend.anonKey, Authorization: `Bearer ${user.session.access_token}` },
        body: JSON.stringify(body),
        signal,
      }),
    takeRecovered: async (id) => {
      polls.push(clock);
      if (opts.row && clock >= opts.row.at) {
        await service.from("sohbet_kurtarma").insert({ mesaj_id: id, user_id: user.user.id, metin: opts.row.metin, veri: opts.row.veri });
        opts.row = undefined;
      }
      const { data } = await user.client.from("sohbet_kurtarma").select("metin,veri").eq("mesaj_id", id).maybeSingle();
      if (data) await user.client.from("sohbet_kurtarma").delete().eq("mesaj_id", id);
      return data;
    },
    // The application's own rule, minus its backend client (which needs a WebSocket at creation).
    isConnectionDrop: (error) => error instanceof TypeError,
    restore: (t) => t.replaceAll("[AD_1]", "Ali Veli"),
    offline: () => opts.offline ?? false,
    now: () => clock,
    sleep: async (ms) => void (clock += ms),
  };
  const events: DraftEvent[] = [];
  await runDraftRequest({ isId, instruction: "x" }, (e) => events.push(e), new AbortController().signal, deps);
  return { events, polls };
}

const joined = (events: DraftEvent[], type: "chat" | "text") =>
  events.filter((e) => e.type === type).map((e) => (e as { delta: string }).delta).join("");

describe("a drafting request", () => {
  it("recovers a cut stream from the row written at 8 s, adding only what is missing", async () => {
    const r = await run({
      events: [{ type: "chat", delta: "Hazırladım, [AD_1]" }, { type: "text", delta: "İSTANBUL MAHKEMESİ'NE\n" }, { type: "text", delta: "never" }],
      cutAfter: 2,
      row: { at: 8_000, metin: "Hazırladım, [AD_1] için.", veri: { draft: "İSTANBUL MAHKEMESİ'NE\nDAVACI : [AD_1]", truncated: false } },
    });
    expect(r.polls).toEqual([0, 4_000, 8_000]);
    expect(joined(r.events, "chat")).toBe("Hazırladım, Ali Veli için.");
    expect(joined(r.events, "text")).toBe("İSTANBUL MAHKEMESİ'NE\nDAVACI : Ali Veli");
    expect(r.events.at(-1)).toEqual({ type: "done" });
  }, 60_000);

  it("gives up after 10 s when offline and nothing was stored", async () => {
    const r = await run({ unreachable: true, offline: true });
    expect(r.polls).toEqual([0, 4_000, 8_000]);
    expect(r.events).toEqual([{ type: "error", message: KOPMA_HATASI }]);
  }, 60_000);

  it("adds no chat when the stored message does not extend what came, but still the draft's rest", async () => {
    const r = await run({
      events: [{ type: "chat", delta: "Merhaba" }, { type: "text", delta: "BAŞ" }],
      cutAfter: 2,
      row: { at: 0, metin: "Başka bir cevap", veri: { draft: "BAŞLIK\nmetin", truncated: true } },
    });
    expect(joined(r.events, "chat")).toBe("Merhaba");
    expect(joined(r.events, "text")).toBe("BAŞLIK\nmetin");
    expect(r.events.at(-1)).toEqual({ type: "done", truncated: true });
  }, 60_000);

  it("passes the server's refusal on with its code", async () => {
    const r = await run({});
    expect(r.events).toEqual([{ type: "error", message: "Bu işlem bir dil modeli gerektiriyor; sunucuda dil modeli ayarlanmamış.", code: "llm_not_configured" }]);
  }, 60_000);
});
