// The decision archive end to end: the import of the shipped decisions (names reduced, fields read,
// citations built, idempotent), the ranked search with its filters, stars and feedback kept per
// user, the pane's procedures, and the question functions with a fake model and without one.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { signedInClient, startTestBackend } from "./helpers.mjs";
import { startFakeLlm, streamPieces } from "./fake-llm.mjs";

const corpus = fileURLToPath(new URL("../data/corpus/decisions.jsonl", import.meta.url));

let backend, a, b;

before(async () => {
  backend = await startTestBackend({ corpus: ["decisions"] });
  a = await signedInClient(backend);
  b = await signedInClient(backend);
});
after(() => backend?.stop());

async function search(client, body) {
  const { data, error } = await client.functions.invoke("morun-search", { body });
  assert.equal(error, null, String(error?.message));
  return data;
}

const decisionByNumbers = async (client, esas, karar) =>
  (await client.from("court_decisions").select("*").eq("esas_no", esas).eq("karar_no", karar).single()).data;

test("the import stored every decision with its fields and without private persons' full names", async () => {
  const { count } = await a.client.from("court_decisions").select("id", { count: "exact", head: true });
  assert.equal(count, 1000);
  const first = await decisionByNumbers(a.client, "2023/4984", "2024/1443");
  assert.equal(first.court, "yargitay");
  assert.equal(first.chamber, "4. Hukuk Dairesi");
  assert.equal(first.case_number, "E. 2023/4984, K. 2024/1443");
  assert.equal(first.case_date, "2024-02-12");
  assert.match(first.source_url, /^https:\/\/karararama\.yargitay\.gov\.tr\/getDokuman\?id=\d+$/);
  assert.match(first.content, /DAVACILAR : 1-E\. H\.'a vesayeten 2-Ö\. S\. H\./);
  assert.doesNotMatch(first.content, /Evren Hazar|Özgü Sera Hazar/);
  assert.match(first.content, /Metro Turizm|Sigorta/);
  const criminal = await decisionByNumbers(a.client, "2013/17331", "2015/41411");
  assert.equal(criminal.title, "Yağma");
  assert.equal(criminal.outcome, "duzeltilerek_onama");
  assert.equal(criminal.category, "ceza");
});

test("importing the same file again changes nothing and keeps ids; a changed file updates in place", async () => {
  const before = await decisionByNumbers(a.client, "2023/4984", "2024/1443");
  const again = backend.importFile("decisions", corpus);
  assert.match(again, /değişmemiş, atlandı/);
  // A copy with one decision's text changed: upserted, nothing deleted, the id unchanged.
  const lines = readFileSync(corpus, "utf8").trimEnd().split("\n");
  const record = JSON.parse(lines[0]);
  record.metin += "\nEk satır.";
  lines[0] = JSON.stringify(record);
  const dir = mkdtempSync(join(tmpdir(), "kararlar-"));
  const changed = join(dir, "decisions.jsonl");
  writeFileSync(changed, lines.slice(0, 3).join("\n") + "\n");
  const printed = backend.importFile("decisions", changed);
  assert.match(printed, /3 satır, 0 yeni, 1 güncellendi, 2 aynı, 0 alınmadı/);
  const after = await decisionByNumbers(a.client, "2023/4984", "2024/1443");
  assert.equal(after.id, before.id);
  assert.match(after.content, /Ek satır\.$/);
  const { count } = await a.client.from("court_decisions").select("id", { count: "exact", head: true });
  assert.equal(count, 1000);
});

test("lawyer-style questions find their decision among the first five", async () => {
  const cases = [
    { query: "trafik kazası değer kaybı 2024", check: (d) => d.chamber === "4. Hukuk Dairesi" && d.case_date.startsWith("2024") },
    { query: "yağma suçu zorunlu müdafi ücreti", check: (d) => /yağma/i.test(d.title ?? "") },
    { query: "tehdit suçu hak yoksunluğu TCK 53", check: (d) => d.category === "ceza" },
  ];
  for (const c of cases) {
    const { results, inferred_filters } = await search(a.client, { query: c.query, limit: 50, filters: {}, isId: crypto.randomUUID() });
    assert.ok(results.length > 0, c.query);
    const top = results.slice(0, 5);
    assert.ok(c.esas ? top.some((d) => d.case_number.includes(c.esas)) : top.every(c.check), `${c.query}: ${top.map((d) => d.case_number).join("; ")}`);
    assert.equal(results[0].content, undefined, "lists leave the full text out");
    if (c.query.includes("2024")) assert.deepEqual(inferred_filters, { dateFrom: "2024-01-01", dateTo: "2024-12-31" });
  }
});

test("each filter narrows the search; courts are mapped; an unknown filter is named in the notice", async () => {
  const run = (filters) => search(a.client, { query: "temyiz", limit: 50, filters, isId: crypto.randomUUID() });
  const chamber = await run({ chamber: "6. Ceza Dairesi" });
  assert.ok(chamber.results.length > 0 && chamber.results.every((d) => d.chamber === "6. Ceza Dairesi"));
  const dated = await run({ dateFrom: "2025-01-01", dateTo: "2025-12-31" });
  assert.ok(dated.results.length > 0 && dated.results.every((d) => d.case_date.startsWith("2025")));
  const category = await run({ category: ["ceza"] });
  assert.ok(category.results.every((d) => d.category === "ceza"));
  const outcome = await run({ outcome: "bozma" });
  assert.ok(outcome.results.length > 0 && outcome.results.every((d) => d.outcome === "bozma"));
  assert.equal((await run({ court: ["asliye_hukuk"] })).results.length, 0, "first-instance courts are searched as `yerel`, none shipped");
  assert.ok((await run({ court: ["yargitay"] })).results.length > 0);
  const typed = await run({ kararTipi: "ictihat_birlestirme" });
  assert.match(typed.notice, /Karar tipi/);
  assert.equal(typed.live_recommended, false);
});

test("a search leaves its answer for recovery under the client's id, for that user only", async () => {
  const isId = crypto.randomUUID();
  await search(a.client, { query: "değer kaybı", limit: 5, filters: {}, isId });
  const mine = await a.client.from("sohbet_kurtarma").select("veri").eq("mesaj_id", isId).maybeSingle();
  assert.equal(mine.data.veri.results.length, 5);
  const theirs = await b.client.from("sohbet_kurtarma").select("veri").eq("mesaj_id", isId).maybeSingle();
  assert.equal(theirs.data, null);
});

test("stars are private unless shared with the office, and never another user's to change", async () => {
  const d = await decisionByNumbers(a.client, "2023/4984", "2024/1443");
  const { data: star, error } = await a.client.from("saved_decisions").insert({ decision_id: d.id }).select().single();
  assert.equal(error, null);
  assert.equal((await b.client.from("saved_decisions").select("id")).data.length, 0);
  await a.client.from("saved_decisions").update({ visibility: "org" }).eq("id", star.id);
  assert.equal((await b.client.from("saved_decisions").select("id")).data.length, 0, "not colleagues: an office share stays hidden");
  await b.client.from("saved_decisions").update({ notes: "x" }).eq("id", star.id);
  await b.client.from("saved_decisions").delete().eq("id", star.id);
  const kept = await a.client.from("saved_decisions").select("notes").eq("id", star.id).single();
  assert.equal(kept.data.notes, null);
  const forged = await b.client.from("saved_decisions").insert({ decision_id: d.id, user_id: a.user.id });
  assert.ok(forged.error);
  const written = await a.client.from("court_decisions").update({ title: "x" }).eq("id", d.id).select();
  assert.equal(written.data?.length ?? 0, 0, "decisions are not written through the API");
});

test("feedback is one vote per item and context, cleared by pressing again, and the voter's own", async () => {
  const key = { tur: "karar", hedef_id: "k".repeat(100), baglam_anahtar: "" };
  const vote = (client, oy) => client.from("item_feedback").upsert({ ...key, oy }, { onConflict: "user_id,tur,hedef_id,baglam_anahtar" });
  assert.equal((await vote(a.client, 1)).error, null);
  assert.equal((await vote(a.client, -1)).error, null);
  assert.equal((await vote(b.client, 1)).error, null);
  const mine = await a.client.from("item_feedback").select("oy").match(key);
  assert.deepEqual(mine.data, [{ oy: -1 }]);
  assert.ok((await a.client.from("item_feedback").insert({ ...key, hedef_id: "x".repeat(101), oy: 1 })).error, "target longer than 100");
  assert.ok((await a.client.from("item_feedback").insert({ ...key, hedef_id: "y", oy: 2 })).error, "only 1 or -1");
  await a.client.from("item_feedback").delete().match(key);
  assert.equal((await a.client.from("item_feedback").select("oy").match(key)).data.length, 0);
  assert.equal((await b.client.from("item_feedback").select("oy").match(key)).data.length, 1);
});

test("citation counts and later history read the citations built from the texts", async () => {
  const { data: links } = await a.client.from("decision_citations").select("citing_id,cited_id,paragraphs").limit(5);
  if (!links.length) return; // the shipped slice may cite no decision of its own
  const { data: counts } = await a.client.rpc("citation_counts", { p_ids: [links[0].cited_id] });
  assert.ok(counts[0].cnt >= 1);
  const { data: history } = await a.client.rpc("decision_history", { p_ids: [links[0].cited_id], p_ensure: true });
  assert.ok(history[links[0].cited_id].later.length >= 1);
  assert.ok(links[0].paragraphs.length >= 1);
  assert.notEqual(links[0].citing_id, links[0].cited_id);
});

test("without a model: think ends on the one no-model answer, ozet is empty, chat digests the decisions' own words", async () => {
  const think = await fetchFunction(a, "morun-think", { query: "değer kaybı" });
  assert.match(think, /"code":"llm_not_configured"/);
  const ozet = await a.client.functions.invoke("morun-ozet", { body: { id: crypto.randomUUID(), source_url: null } });
  assert.deepEqual(ozet.data, { summary: "" });
  const d = await decisionByNumbers(a.client, "2023/4984", "2024/1443");
  const events = parseEvents(await fetchFunction(a, "morun-chat", { query: "değer kaybı nasıl hesaplanır", history: [], selectedIds: [d.id], priorResultIds: [], caseFileId: null, contextChange: { added: [], removed: [] }, filters: {} }));
  const text = events.filter((e) => e.type === "text").map((e) => e.delta).join("");
  assert.match(text, /Kaynak özeti/);
  assert.match(text, /hukuki görüş değildir/);
  assert.match(text, /\[K1\] Yargıtay · 4\. Hukuk Dairesi · E\. 2023\/4984, K\. 2024\/1443/);
  assert.deepEqual(events.filter((e) => e.type === "citation"), [{ type: "citation", decisionId: d.id, marker: "K1" }]);
  assert.equal(events.at(-1).type, "done");
});

test("with a model: the cited answer's markers become citations and the closing suggestion becomes meta", async () => {
  const llm = await startFakeLlm((request, res) => {
    if (request.body.response_format) {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ choices: [{ message: { content: JSON.stringify({ summary: "  Kısa özet.  " }) } }] }));
      return;
    }
    streamPieces(res, ["Değer kaybı araç", " piyasa değerine göre [K", "1] hesaplanır.\nÖnerilen ara", "ma: değer kaybı bilirkişi\n"]);
  });
  const modelled = await startTestBackend({ corpus: ["decisions"], env: { DORAVEK_LLM_URL: llm.url, DORAVEK_LLM_MODEL: "deneme" } });
  try {
    const user = await signedInClient(modelled);
    const d = (await user.client.from("court_decisions").select("id").eq("esas_no", "2023/4984").single()).data;
    const events = parseEvents(await fetchFunction(user, "morun-chat", { query: "değer kaybı", history: [], selectedIds: [d.id], priorResultIds: [] }, modelled));
    const text = events.filter((e) => e.type === "text").map((e) => e.delta).join("");
    assert.equal(text, "Değer kaybı araç piyasa değerine göre [K1] hesaplanır.\n");
    assert.deepEqual(events.filter((e) => e.type === "citation"), [{ type: "citation", decisionId: d.id, marker: "K1" }]);
    assert.deepEqual(events.find((e) => e.type === "meta"), { type: "meta", suggestedReSearch: { query: "değer kaybı bilirkişi" } });
    const prompt = llm.requests[0].body.messages[0].content;
    assert.match(prompt, /K1: Yargıtay · 4\. Hukuk Dairesi/);
    const ozet = await user.client.functions.invoke("morun-ozet", { body: { id: d.id, source_url: null } });
    assert.deepEqual(ozet.data, { summary: "Kısa özet." });
  } finally {
    await modelled.stop();
    await llm.close();
  }
});

async function fetchFunction(user, name, body, on = backend) {
  const response = await fetch(`${on.url}/functions/v1/${name}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${user.session.access_token}`, apikey: on.anonKey },
    body: JSON.stringify(body),
  });
  return response.text();
}

function parseEvents(text) {
  return text
    .split("\n\n")
    .filter((block) => block.startsWith("data:"))
    .map((block) => JSON.parse(block.slice(5).trim()));
}
