// Server functions (scripted answers and SQL functions) and realtime channels, through the real
// client and through fetch the way the interface reads event streams.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";
import { startFakeLlm } from "./fake-llm.mjs";

let backend, user;
before(async () => {
  backend = await startTestBackend();
  user = await signedInClient(backend);
});
after(async () => {
  await backend?.stop();
});

function call(name, body, token = user.session.access_token) {
  return fetch(`${backend.url}/functions/v1/${name}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: backend.anonKey, Authorization: "Bearer " + token },
    body: JSON.stringify(body),
  });
}

// Splits an event stream into its JSON events as blocks arrive.
async function* events(response) {
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    buffer += decoder.decode(value, { stream: true });
    let end;
    while ((end = buffer.indexOf("\n\n")) >= 0) {
      const block = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      const data = block.split("\n").filter((l) => l.startsWith("data:")).map((l) => l.slice(5).trimStart()).join("\n");
      if (data) yield JSON.parse(data);
    }
  }
}

describe("scripted server functions", () => {
  test("a streamed answer is read event by event, and the request is recorded", async () => {
    await backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [
        { data: { type: "stage", key: "arama", label: "Kararlar aranıyor", status: "active" } },
        { data: { type: "text", delta: "Merhaba, " }, delay_ms: 400 },
        { raw: ": yorum satırı\n\n" },
        { data: { type: "text", delta: "İİçtihat 🙂" } },
        { data: { type: "done" } },
      ],
    });
    const response = await call("morun-sohbet", { query: "[AD_1] için süre?", history: [], mesajId: "m1" });
    assert.equal(response.status, 200);
    assert.match(response.headers.get("content-type"), /text\/event-stream/);
    const seen = [];
    for await (const event of events(response)) {
      seen.push(event);
      // The first event is in hand while the rest is still being written.
      if (seen.length === 1) assert.equal(event.type, "stage");
    }
    assert.deepEqual(seen.map((e) => e.type), ["stage", "text", "text", "done"]);
    assert.equal(seen.map((e) => e.delta ?? "").join(""), "Merhaba, İİçtihat 🙂");
    const [recorded] = await backend.functionCalls("morun-sohbet");
    assert.deepEqual(recorded.body, { query: "[AD_1] için süre?", history: [], mesajId: "m1" });
    assert.equal(recorded.user_id, user.user.id);
    // `times: 1` used it up: the function itself answers now, and refuses an empty question.
    assert.equal((await call("morun-sohbet", {})).status, 400);
  });

  test("a cut connection ends the stream with an error after the events sent", async () => {
    await backend.registerFixture("morun-sohbet", {
      times: 1,
      cut_after: 2,
      events: [{ data: { type: "text", delta: "Ya" } }, { data: { type: "text", delta: "rım" } }, { data: { type: "done" } }],
    });
    const response = await call("morun-sohbet", { query: "x" });
    const seen = [];
    await assert.rejects(async () => {
      for await (const event of events(response)) seen.push(event);
    });
    assert.deepEqual(seen.map((e) => e.delta), ["Ya", "rım"]);
  });

  test("JSON answers, error statuses and matching on the request body", async () => {
    const client = user.client;
    await backend.registerFixture("morun-deneme", { match: { tur: "kalan" }, json: { kalan: 12 } });
    await backend.registerFixture("morun-deneme", { status: 403, json: { error: "Bu işlem rolünde kapalı.", code: "role" } });
    const ok = await client.functions.invoke("morun-deneme", { body: { tur: "kalan" } });
    assert.deepEqual(ok.data, { kalan: 12 });
    const denied = await client.functions.invoke("morun-deneme", { body: { tur: "baska" } });
    assert.equal(denied.error.context.status, 403);
    assert.deepEqual(await denied.error.context.json(), { error: "Bu işlem rolünde kapalı.", code: "role" });
    await backend.clearFixtures("morun-deneme");
    const missing = await call("morun-deneme", {});
    assert.equal(missing.status, 404);
    assert.equal(typeof (await missing.json()).error, "string");
  });

  test("functions written in SQL run as the caller", async () => {
    const mine = await user.client.functions.invoke("test-echo", { body: { a: [1, "ş"] } });
    assert.deepEqual(mine.data, { uid: user.user.id, got: { a: [1, "ş"] } });
    const anon = await call("test-echo", {}, backend.anonKey);
    assert.equal(anon.status, 401);
    assert.deepEqual(await anon.json(), { error: "Giriş gerekli.", code: "login_required" });
  });

  test("bad tokens, bad JSON and the admin endpoints' guard", async () => {
    assert.equal((await call("test-echo", {}, "forged.token.here")).status, 401);
    const badJson = await fetch(`${backend.url}/functions/v1/test-echo`, {
      method: "POST",
      headers: { apikey: backend.anonKey, Authorization: "Bearer " + backend.anonKey },
      body: "{nope",
    });
    assert.equal(badJson.status, 400);
    for (const token of [backend.anonKey, user.session.access_token]) {
      const response = await fetch(`${backend.url}/admin/v1/auth-codes?email=x`, { headers: { Authorization: "Bearer " + token } });
      assert.equal(response.status, 401);
    }
  });
});

describe("realtime", () => {
  function subscribed(channel) {
    return new Promise((resolve, reject) => {
      channel.subscribe((status, error) => {
        if (status === "SUBSCRIBED") resolve();
        else if (status === "CHANNEL_ERROR" || status === "TIMED_OUT") reject(error ?? new Error(status));
      });
    });
  }

  test("broadcast reaches the other subscribers of a channel, from clients and from the server", async () => {
    const other = await signedInClient(backend);
    const topic = `hesap:${user.user.id}`;
    const received = [];
    let notify;
    const arrived = () => new Promise((r) => (notify = r));
    const listener = other.client.channel(topic).on("broadcast", { event: "hesap_kapandi" }, (m) => {
      received.push(m.payload);
      notify?.();
    });
    const sender = user.client.channel(topic);
    await Promise.all([subscribed(listener), subscribed(sender)]);

    let next = arrived();
    assert.equal(await sender.send({ type: "broadcast", event: "hesap_kapandi", payload: { neden: "test" } }), "ok");
    await next;
    next = arrived();
    const response = await fetch(`${backend.url}/realtime/v1/api/broadcast`, {
      method: "POST",
      headers: { "Content-Type": "application/json", apikey: backend.serviceKey, Authorization: "Bearer " + backend.serviceKey },
      body: JSON.stringify({ messages: [{ topic, event: "hesap_kapandi", payload: { neden: "sunucu" } }] }),
    });
    assert.equal(response.status, 202);
    await next;
    assert.deepEqual(received, [{ neden: "test" }, { neden: "sunucu" }]);

    // Row-change subscriptions are accepted (no changes are delivered by this local service).
    const rows = user.client.channel("satirlar").on("postgres_changes", { event: "*", schema: "public", table: "test_notes" }, () => {});
    await subscribed(rows);
    await user.client.removeAllChannels();
    await other.client.removeAllChannels();
  });

  test("a socket without a valid key is refused", async () => {
    const forged = makeClient(backend, { key: "x.y.z" });
    const channel = forged.channel("kanal");
    await assert.rejects(subscribed(channel));
    await forged.removeAllChannels();
  });
});

describe("forwarding the assistant's chat", () => {
  // The language-model service is outside this machine; a small local server speaking the
  // OpenAI-compatible streaming format stands in for it.
  test("morun-sohbet without a fixture is forwarded and its stream converted", async () => {
    const { createServer } = await import("node:http");
    const received = [];
    const upstream = createServer((req, res) => {
      let body = "";
      req.on("data", (c) => (body += c));
      req.on("end", () => {
        received.push({ path: req.url, auth: req.headers.authorization, body: JSON.parse(body) });
        res.writeHead(200, { "Content-Type": "text/event-stream" });
        for (const piece of ["Mer", "haba ", "İstanbul"])
          res.write(`data: ${JSON.stringify({ choices: [{ delta: { content: piece } }] })}\n\n`);
        res.end("data: [DONE]\n\n");
      });
    });
    await new Promise((r) => upstream.listen(0, "127.0.0.1", r));
    const forwarding = await startTestBackend({
      env: {
        DORAVEK_LLM_URL: `http://127.0.0.1:${upstream.address().port}/v1`,
        DORAVEK_LLM_API_KEY: "yerel-anahtar",
        DORAVEK_LLM_MODEL: "deneme-model",
      },
    });
    try {
      const { session } = await signedInClient(forwarding);
      const response = await fetch(`${forwarding.url}/functions/v1/morun-sohbet`, {
        method: "POST",
        headers: { "Content-Type": "application/json", apikey: forwarding.anonKey, Authorization: "Bearer " + session.access_token },
        body: JSON.stringify({ query: "Soru?", history: [{ role: "user", text: "Önceki" }, { role: "assistant", text: "Cevap" }], mesajId: "m" }),
      });
      const seen = [];
      for await (const event of events(response)) seen.push(event);
      assert.equal(seen.filter((e) => e.type === "text").map((e) => e.delta).join(""), "Merhaba İstanbul");
      assert.equal(seen.at(-1).type, "done");
      assert.equal(received[0].path, "/v1/chat/completions");
      assert.equal(received[0].auth, "Bearer yerel-anahtar");
      assert.equal(received[0].body.model, "deneme-model");
      const messages = received[0].body.messages;
      assert.equal(messages[0].role, "system");
      assert.deepEqual(messages.slice(-3, -1), [{ role: "user", content: "Önceki" }, { role: "assistant", content: "Cevap" }]);
      assert.equal(messages.at(-1).role, "user");
      assert.match(messages.at(-1).content, /Soru\?$/);
      const anonymous = await fetch(`${forwarding.url}/functions/v1/morun-sohbet`, {
        method: "POST",
        headers: { "Content-Type": "application/json", apikey: forwarding.anonKey, Authorization: "Bearer " + forwarding.anonKey },
        body: "{}",
      });
      assert.deepEqual(await anonymous.json(), { error: "Giriş gerekli.", code: "login_required" });
    } finally {
      await forwarding.stop();
      upstream.close();
    }
  });

  test("an upstream failure or silence ends the stream with one Turkish error", async () => {
    const upstream = await startFakeLlm((request, res) => {
      if (request.body.messages.at(-1).content.includes("bozuk")) {
        res.writeHead(500, { "Content-Type": "application/json" });
        res.end('{"error":"iç hata"}');
      }
      // otherwise: never answers, so the gateway's time-out decides
    });
    const forwarding = await startTestBackend({ env: { DORAVEK_LLM_URL: upstream.url, DORAVEK_LLM_TIMEOUT: "2" } });
    try {
      const { session } = await signedInClient(forwarding);
      const cases = [
        { query: "bozuk sunucu", code: "llm_upstream", message: /hata verdi \(kod 500\)/ },
        { query: "sessiz sunucu", code: "llm_timeout", message: /zamanında yanıt vermedi/ },
      ];
      for (const c of cases) {
        const response = await fetch(`${forwarding.url}/functions/v1/morun-sohbet`, {
          method: "POST",
          headers: { "Content-Type": "application/json", apikey: forwarding.anonKey, Authorization: "Bearer " + session.access_token },
          body: JSON.stringify({ query: c.query, history: [], mesajId: crypto.randomUUID() }),
        });
        const seen = [];
        for await (const event of events(response)) seen.push(event);
        const last = seen.at(-1);
        assert.equal(last.type, "error", c.query);
        assert.equal(last.code, c.code, c.query);
        assert.match(last.message, c.message, c.query);
        assert.ok(!seen.some((e) => e.type === "done"), c.query);
      }
    } finally {
      await forwarding.stop();
      await upstream.close();
    }
  });
});
