import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import {
  buildHistory,
  chatTitle,
  EventStreamReader,
  healRows,
  messageFromRow,
  parseQuestions,
  readEventStream,
  routeFollowUp,
  slimSnapshot,
  streamEvent,
  stripQuestions,
  typewriterTake,
  type WireEvent,
} from "./conversation";

// The real WebAssembly build, loaded from Node: bytes, strings and JSON cross the boundary intact.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

const body =
  'data: {"type":"text","delta":"Şişli ığdır 😀"}\r\n\r\n' +
  ": yorum\r\n\r\n" +
  'data: {"type":"stage",\ndata: "key":"ara","status":"active"}\n\n' +
  'data: {"type":"done"}\n\n' +
  'data: {"type":"text","delta":"yarım"}\n';

const expected = [
  { type: "text", delta: "Şişli ığdır 😀" },
  { type: "stage", key: "ara", status: "active" },
  { type: "done" },
];

describe("event stream through the WebAssembly engine", () => {
  it("reads a body from a ReadableStream split inside letters", async () => {
    const bytes = new TextEncoder().encode(body);
    const stream = new ReadableStream<Uint8Array>({
      start(controller) {
        for (let i = 0; i < bytes.length; i += 3) controller.enqueue(bytes.slice(i, i + 3));
        controller.close();
      },
    });
    const events: WireEvent[] = [];
    await readEventStream(stream, (event) => events.push(event));
    expect(events).toEqual(expected);
  });

  it("feeds byte by byte through the reader object", () => {
    const reader = new EventStreamReader();
    const events: WireEvent[] = [];
    for (const byte of new TextEncoder().encode(body)) events.push(...reader.push(Uint8Array.of(byte)));
    reader.finish();
    reader.dispose();
    expect(events).toEqual(expected);
  });
});

describe("typed stream events", () => {
  it("reads each wire event into its typed form; a field of the wrong kind reads as absent", () => {
    const cases: [WireEvent, ReturnType<typeof streamEvent>][] = [
      [{ type: "text", delta: "Şişli" }, { type: "text", delta: "Şişli" }],
      [{ type: "text", delta: 42 }, { type: "text", delta: "" }],
      [{ type: "error", message: "Sunucu meşgul.", code: "busy" }, { type: "error", message: "Sunucu meşgul.", code: "busy" }],
      [{ type: "error", message: { tr: "x" } }, { type: "error", message: "", code: undefined }],
      [{ type: "suggest", items: "tek" }, { type: "suggest", items: [] }],
      [{ type: "plan", items: [{ title: "Mevzuat" }, null, { title: 3 }] }, { type: "plan", titles: ["Mevzuat", "", ""] }],
      [{ type: "step", idx: -1 }, { type: "other", name: "step" }],
      [{ type: "step", idx: 2 }, { type: "step", idx: 2 }],
      [
        { type: "hatirlatici", id: "h1", label: "Cevap süresi", dueDate: "2026-12-29", dueTime: 9 },
        { type: "hatirlatici", entry: { id: "h1", label: "Cevap süresi", dueDate: "2026-12-29", dueTime: undefined } },
      ],
      [{ type: "sure", gun: 14, etiket: "Cevap" }, { type: "sure", card: { gun: 14, etiket: "Cevap" } }],
      [{ type: "intent", value: "dilekce" }, { type: "other", name: "intent" }],
      [{ delta: "tipsiz" }, { type: "other", name: "" }],
    ];
    for (const [wire, typed] of cases) expect(streamEvent(wire), JSON.stringify(wire)).toEqual(typed);
  });
});

describe("conversation rules through the WebAssembly engine", () => {
  it("counts UTF-16 units like JavaScript", () => {
    const pending = "a😀" + "b".repeat(30);
    const tick = typewriterTake(pending);
    expect(tick.shown).toBe("a😀");
    expect(tick.shown + tick.rest).toBe(pending);
    expect(chatTitle("  işe iade " + "x".repeat(80))).toHaveLength(60);
    expect(chatTitle("  ")).toBeNull();
  });

  it("builds the history and the questions card", () => {
    const request = buildHistory(
      [
        { kind: "user", text: "Soru" },
        { kind: "assistant", text: "Bkz. [K1]", sources: [{ marker: "K1", court: "yargitay", case_number: "2021/1" }] },
      ],
      null,
      "c1",
    );
    expect(request).toEqual({
      history: [
        { role: "user", text: "Soru" },
        { role: "assistant", text: "Bkz. (Yargıtay 2021/1 E.)" },
      ],
      covers: 0,
    });
    const answer = 'Önce\n```secim\n{"soru":"Mahkeme?","secenekler":["Asliye","İş","Diğer"]}\n```';
    expect(parseQuestions(answer)).toEqual([{ soru: "Mahkeme?", secenekler: ["Asliye", "İş"], coklu: false }]);
    expect(stripQuestions(answer)).toBe("Önce");
  });

  it("routes a follow-up and heals stored rows", () => {
    expect(
      routeFollowUp("karşı argüman", { messages: [{ id: "a1", kind: "assistant", text: "Cevap", status: "done" }] }),
    ).toEqual({ route: "counter", answerId: "a1" });

    const partial = "ğ".repeat(50);
    const rows = [{ id: "m1", kind: "assistant" as const, text: partial, status: "streaming", meta: {} }];
    expect(healRows(rows, { m1: { metin: partial + "x".repeat(40) } }).used).toEqual([]);
    const healed = healRows(rows, { m1: { metin: partial + "x".repeat(41) } });
    expect(healed.used).toEqual(["m1"]);
    expect(healed.rows[0].status).toBe("done");

    const created = Date.UTC(2026, 0, 1);
    const pending = messageFromRow({ ...rows[0], text: "", created_at: new Date(created).toISOString() }, created + 1000);
    expect(pending).toMatchObject({ status: "streaming", pending: true, pendingMs: 149_000 });
  });

  it("slims a snapshot", () => {
    const slim = slimSnapshot({ sonuclar: [{ id: "live-1", content: "c".repeat(30_000) }, { id: "k", content: "c" }] });
    expect(slim?.sonuclar).toEqual([
      { id: "live-1", content: "c".repeat(20_000) },
      { id: "k", content: "" },
    ]);
  });
});
