// `morun-dilekce` through a language model: a small local stand-in for the OpenAI-compatible server
// (the real ones are outside this machine) answers with the markers the drafting prompt asks for,
// cut anywhere, and the gateway's events, its recovery row and its refusals are read back through
// the real HTTP API and supabase-js.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { signedInClient, startTestBackend } from "./helpers.mjs";
import { answerContent, promptText, startFakeLlm } from "./fake-llm.mjs";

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

const collect = async (response) => {
  const seen = [];
  for await (const e of events(response)) seen.push(e);
  return seen;
};

const call = (backend, session, body, signal) =>
  fetch(`${backend.url}/functions/v1/morun-dilekce`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: backend.anonKey, Authorization: "Bearer " + session.access_token },
    body: JSON.stringify(body),
    signal,
  });

const joined = (seen, type) => seen.filter((e) => e.type === type).map((e) => e.delta).join("");
const wait = (ms) => new Promise((r) => setTimeout(r, ms));

// Writes the model's stream as raw bytes in pieces of `size`, so markers and Turkish letters are
// cut across network writes as well as across deltas.
async function streamBytes(res, deltas, { size = 5, finish = "stop", gapMs = 0 } = {}) {
  res.writeHead(200, { "Content-Type": "text/event-stream" });
  let body = "";
  for (const d of deltas) body += `data: ${JSON.stringify({ choices: [{ delta: { content: d } }] })}\n\n`;
  body += `data: ${JSON.stringify({ choices: [{ delta: {}, finish_reason: finish }] })}\n\ndata: [DONE]\n\n`;
  const bytes = Buffer.from(body);
  for (let i = 0; i < bytes.length; i += size) {
    if (res.destroyed) return;
    res.write(bytes.subarray(i, i + size));
    if (gapMs) await wait(gapMs);
  }
  res.end();
}

const answer = "<<<ASISTAN>>>\nDilekçenizi hazırladım; işverenin ünvanını kontrol edin.\n<<<DILEKCE>>>\nİSTANBUL 3. İŞ MAHKEMESİ'NE\n\nDAVACI : [DAVACI_ADI]\nKONU : Kıdem tazminatı ödenmesi talebidir.";
// Deltas cut inside both markers and between the bytes of ç, ş, İ.
const deltas = [];
for (let i = 0; i < answer.length; i += 7) deltas.push(answer.slice(i, i + 7));

describe("drafting with a model", () => {
  let backend, user, llm, script;
  before(async () => {
    llm = await startFakeLlm((request, res) => script(request, res));
    backend = await startTestBackend({ env: { DORAVEK_LLM_URL: llm.url, DORAVEK_LLM_MODEL: "yerel-model" } });
    user = await signedInClient(backend);
  });
  after(async () => {
    await backend?.stop();
    await llm?.close();
  });

  test("the answer is split into chat and text, whatever the cuts, and kept for recovery", async () => {
    script = (_req, res) => void streamBytes(res, deltas);
    const isId = crypto.randomUUID();
    const seen = await collect(await call(backend, user.session, { instruction: "İşçi [AD_1] kıdem tazminatı istiyor.", allowClarify: false, isId }));
    assert.equal(joined(seen, "chat"), "Dilekçenizi hazırladım; işverenin ünvanını kontrol edin.");
    assert.equal(joined(seen, "text"), "İSTANBUL 3. İŞ MAHKEMESİ'NE\n\nDAVACI : [DAVACI_ADI]\nKONU : Kıdem tazminatı ödenmesi talebidir.");
    assert.deepEqual(seen.at(-1), { type: "done" });
    const prompt = promptText(llm.requests.at(-1));
    assert.match(prompt, /Kullanıcıya soru sorma/);
    assert.match(prompt, /\[DAVACI_ADI\]/);
    assert.match(prompt, /İşçi \[AD_1\] kıdem tazminatı istiyor\./);
    assert.equal(llm.requests.at(-1).body.model, "yerel-model");

    const { data } = await user.client.from("sohbet_kurtarma").select("metin, veri").eq("mesaj_id", isId);
    assert.equal(data[0].metin, joined(seen, "chat"));
    assert.deepEqual(data[0].veri, { draft: joined(seen, "text"), truncated: false });
    const other = await signedInClient(backend);
    assert.deepEqual((await other.client.from("sohbet_kurtarma").select("metin").eq("mesaj_id", isId)).data, []);
  });

  test("each request kind has its own instruction", async () => {
    script = (_req, res) => void streamBytes(res, ["<<<ASISTAN>>>\nTamam."], { size: 4096 });
    const cases = [
      [{ instruction: "Olay", allowClarify: true }, /en fazla üç kısa soru/],
      [{ instruction: "Daha sert yaz", currentDraft: "ESKİ METİN", history: [{ role: "user", text: "ilk" }] }, /MEVCUT METİN:\nESKİ METİN\n\nİSTEK:\nDaha sert yaz/],
      [{ instruction: "Kira sözleşmesi", tur: "sozlesme" }, /sözleşme yazım asistanısın/],
      [{ instruction: "Olay", profile: { role: "Avukat", focus: "İş hukuku" } }, /Çalışma alanı: İş hukuku\./],
    ];
    for (const [body, expected] of cases) {
      const seen = await collect(await call(backend, user.session, { ...body, isId: crypto.randomUUID() }));
      assert.equal(seen.at(-1).type, "done");
      assert.match(promptText(llm.requests.at(-1)), expected);
    }
    // A revision sends the earlier messages as the conversation they were.
    const revision = llm.requests.at(-3).body.messages;
    assert.deepEqual(revision[1], { role: "user", content: "ilk" });
  });

  test("a draft cut at the length limit ends with truncated", async () => {
    script = (_req, res) => void streamBytes(res, ["<<<DILEKCE>>>\nYARIM METİ"], { finish: "length" });
    const seen = await collect(await call(backend, user.session, { instruction: "Uzun dilekçe", isId: crypto.randomUUID() }));
    assert.equal(joined(seen, "text"), "YARIM METİ");
    assert.deepEqual(seen.at(-1), { type: "done", truncated: true });
  });

  test("an upstream failure is an error event in Turkish", async () => {
    script = (_req, res) => {
      res.writeHead(500, { "Content-Type": "application/json" });
      res.end('{"error":"boom"}');
    };
    const seen = await collect(await call(backend, user.session, { instruction: "Olay", isId: crypto.randomUUID() }));
    assert.equal(seen.at(-1).type, "error");
    assert.equal(seen.at(-1).message, "Dil modeli sunucusu hata verdi (kod 500).");
    assert.equal(seen.at(-1).code, "llm_upstream");
  });

  test("a client that leaves halfway still finds the whole result in the recovery table", async () => {
    script = (_req, res) => void streamBytes(res, deltas, { size: 16, gapMs: 40 });
    const isId = crypto.randomUUID();
    const aborter = new AbortController();
    const response = await call(backend, user.session, { instruction: "Olay", isId }, aborter.signal);
    for await (const e of events(response)) {
      if (e.type === "chat") break; // the first piece arrived: the client goes away
    }
    aborter.abort();
    let row;
    for (let i = 0; i < 100 && !row; i++) {
      await wait(100);
      row = (await user.client.from("sohbet_kurtarma").select("metin, veri").eq("mesaj_id", isId)).data?.[0];
    }
    assert.ok(row, "no recovery row");
    assert.equal(row.metin, "Dilekçenizi hazırladım; işverenin ünvanını kontrol edin.");
    assert.match(row.veri.draft, /Kıdem tazminatı ödenmesi talebidir\.$/);
  });

  test("a selected passage comes back rewritten, and an empty rewrite is refused", async () => {
    script = (req, res) => answerContent(res, JSON.stringify(req.body.messages.at(-1).content.includes("BOŞ") ? { metin: "  ", not: "" } : { metin: "Yeni hâli", not: "Kısaltıldı." }));
    const ok = await call(backend, user.session, { instruction: "Seçili metin: kisalt", currentDraft: "METİN", secim: { metin: "uzun parça", eylem: "kisalt" } });
    assert.equal(ok.status, 200);
    assert.deepEqual(await ok.json(), { metin: "Yeni hâli", not: "Kısaltıldı." });
    assert.equal(llm.requests.at(-1).body.response_format.type, "json_object");
    assert.match(promptText(llm.requests.at(-1)), /anlamını koruyarak kısalt/);
    const empty = await call(backend, user.session, { instruction: "Seçili metin: kisalt", currentDraft: "METİN", secim: { metin: "BOŞ", eylem: "kisalt" } });
    assert.equal(empty.status, 422);
    assert.match((await empty.json()).error, /öneri üretilemedi/);
  });
});

describe("drafting without a model", () => {
  let backend, user;
  before(async () => {
    backend = await startTestBackend();
    user = await signedInClient(backend);
  });
  after(async () => backend?.stop());

  test("every request says so in Turkish, at once", async () => {
    for (const body of [{ instruction: "Olay", isId: crypto.randomUUID() }, { instruction: "x", currentDraft: "y", secim: { metin: "y", eylem: "duzelt" } }]) {
      const response = await call(backend, user.session, body);
      assert.equal(response.status, 503);
      const reply = await response.json();
      assert.equal(reply.code, "llm_not_configured");
      assert.match(reply.error, /dil modeli/);
    }
  });

  test("a signed-out caller is refused", async () => {
    const response = await fetch(`${backend.url}/functions/v1/morun-dilekce`, {
      method: "POST",
      headers: { "Content-Type": "application/json", apikey: backend.anonKey, Authorization: "Bearer " + backend.anonKey },
      body: "{}",
    });
    assert.equal(response.status, 401);
  });
});
