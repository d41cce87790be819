// Statutes and Official Gazette data through the real supabase-js: the shipped corpus imported
// (twice, ids and stars surviving), the ranked search of `morun-search`, the loader of Gazette
// items, amendments and earlier texts, and who may read or write which row.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";

const corpusFile = fileURLToPath(new URL("../data/corpus/statutes.jsonl", import.meta.url));

async function search(client, body) {
  const { data, error } = await client.functions.invoke("morun-search", { body });
  if (error) {
    const payload = await error.context?.json?.().catch(() => null);
    return { error, payload };
  }
  return { data };
}

function label(row) {
  return `${row.law_code} ${row.article_number}`;
}

describe("statutes and Gazette data", () => {
  let backend, service, owner, colleague, stranger, anon, work;

  before(async () => {
    backend = await startTestBackend({ corpus: ["statutes"] });
    service = makeClient(backend, { key: backend.serviceKey });
    owner = await signedInClient(backend);
    colleague = await signedInClient(backend);
    stranger = await signedInClient(backend);
    anon = makeClient(backend);
    work = mkdtempSync(join(tmpdir(), "doravek-legislation-"));
  });
  after(async () => {
    await backend?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("imports the corpus with the table's codes, repealed articles marked and reading order kept", async () => {
    const { data: counts, error } = await anon.from("statutes").select("law_code").in("law_code", ["TBK", "CGTİK", "SSGSSK", "İşK"]);
    assert.equal(error, null);
    const count = (code) => counts.filter((r) => r.law_code === code).length;
    assert.equal(count("TBK"), 651);
    assert.equal(count("CGTİK"), 139, "CGTİHK of the file is the table's CGTİK, by the law's name");
    assert.equal(count("SSGSSK"), 245, "a law the file gives no abbreviation takes the table's code of its name");
    const { data: repealed } = await anon.from("statutes").select("status, text").eq("law_code", "HMK").eq("article_number", "107").single();
    assert.equal(repealed.status, "mulga");
    const { data: inForce } = await anon.from("statutes").select("status, source_url").eq("law_code", "HMK").eq("article_number", "345").single();
    assert.deepEqual(inForce, { status: "yururlukte", source_url: null });
    const { data: ordered } = await anon.from("statutes").select("article_number").eq("law_code", "İİK")
      .order("article_order").range(0, 485);
    const numbers = ordered.map((r) => r.article_number);
    assert.ok(numbers.indexOf("2") < numbers.indexOf("10"));
    assert.ok(numbers.indexOf("68") < numbers.indexOf("68/a") && numbers.indexOf("68/a") < numbers.indexOf("69"));
    assert.ok(numbers.indexOf("370") < numbers.indexOf("Ek 1") && numbers.indexOf("Ek 1") < numbers.indexOf("Geçici 1"));
  });

  it("keeps ids and stars when the corpus is imported again, and skips an unchanged file", async () => {
    const { data: article } = await owner.client.from("statutes").select("id, text").eq("law_code", "TBK").eq("article_number", "344").single();
    assert.equal((await owner.client.from("saved_statutes").insert({ statute_id: article.id })).error, null);

    assert.match(backend.importFile("statutes", corpusFile), /değişmemiş, atlandı/);
    // The same file with one article's text changed: one row updated, the rest unchanged.
    const changed = join(work, "statutes.jsonl");
    const lines = readFileSync(corpusFile, "utf8").split("\n");
    const at = lines.findIndex((l) => l.includes('"kanun_no": "6098"') && l.includes('"madde": "344"'));
    const record = JSON.parse(lines[at]);
    record.metin += " (deneme)";
    lines[at] = JSON.stringify(record);
    writeFileSync(changed, lines.join("\n"));
    assert.match(backend.importFile("statutes", changed), /7711 satır, 0 yeni, 1 güncellendi, 7710 aynı, 0 alınmadı/);

    const { data: again } = await owner.client.from("statutes").select("id, text").eq("law_code", "TBK").eq("article_number", "344").single();
    assert.equal(again.id, article.id);
    assert.ok(again.text.endsWith("(deneme)"));
    const { data: stars } = await owner.client.from("saved_statutes").select("statute_id");
    assert.deepEqual(stars, [{ statute_id: article.id }]);
    copyFileSync(corpusFile, changed);
    assert.match(backend.importFile("statutes", changed), /1 güncellendi/);
  });

  it("finds Turkish words however their i's are written, and keeps them whole", async () => {
    // The cluster runs in C.UTF-8: its own lower case turns "I" into "i", so the index also holds
    // the Turkish lower case and the folded form.
    for (const query of ["işçinin", "İŞÇİNİN", "iscinin", "ISCININ"]) {
      const { data, error } = await anon.from("statutes").select("law_code").textSearch("search_vector", query, { config: "simple", type: "websearch" }).limit(200);
      assert.equal(error, null, query);
      assert.ok(data.some((r) => r.law_code === "İşK"), query);
    }
    // "kiracının" is indexed as one word: its beginning alone is no word of the index.
    const { data: whole } = await anon.from("statutes").select("id").textSearch("search_vector", "kiracın", { config: "simple" });
    assert.deepEqual(whole, [], "a word is never split at its Turkish letters");
  });

  it("ranks the article a lawyer means in the first three", async () => {
    const cases = [
      ["istinaf başvuru süresi kaç gün", "HMK 345"],
      ["boşanma sebebi olarak zina", "TMK 161"],
      ["evlilik birliğinin temelinden sarsılması", "TMK 166"],
      ["boşanmada yoksulluk nafakası", "TMK 175"],
      ["itirazın iptali davası", "İİK 67"],
      ["menfi tespit ve istirdat davası", "İİK 72"],
      ["hırsızlık suçunun cezası", "TCK 141"],
      ["kasten öldürme cezası", "TCK 81"],
      ["işçinin haklı nedenle derhal fesih hakkı", "İşK 24"],
      ["kişisel verilerin silinmesi", "KVKK 7"],
      ["tutuklama nedenleri nelerdir", "CMK 100"],
      ["ihtiyati tedbirin şartları", "HMK 389"],
      ["mirasçılıktan çıkarma sebepleri", "TMK 510"],
      ["manevi tazminat", "TBK 56"],
      ["kiracının konut kira sözleşmesini bildirimle feshi", "TBK 347"],
      ["nitelikli yağma", "TCK 149"],
      ["adi ortaklık sözleşmesi", "TBK 620"],
      ["eserdeki ayıp nedeniyle iş sahibinin seçimlik hakları", "TBK 475"],
      ["kat malikleri kurulu toplantısı", "KMK 29"],
      ["işe iade için fesih bildirimine itiraz", "İşK 20"],
      ["borçlunun temerrüdü için ihtar", "TBK 117"],
    ];
    const misses = [];
    for (const [query, expected] of cases) {
      const { data, error } = await search(owner.client, { type: "mevzuat", query, limit: 10 });
      assert.equal(error, undefined, query);
      const rank = data.results.findIndex((r) => label(r) === expected) + 1;
      if (rank < 1 || rank > 3) misses.push(`${query} → ${expected} at ${rank || "-"}: ${data.results.slice(0, 3).map(label).join(", ")}`);
    }
    assert.deepEqual(misses, []);
  });

  it("puts explicit references first, filters by code and caps the list at 20", async () => {
    const cases = [
      ["TBK 344 kira artışı", "TBK 344"],
      ["TBK m. 344/1", "TBK 344"],
      ["6100 sayılı Kanun'un 345. maddesi", "HMK 345"],
      ["İşK madde 17", "İşK 17"],
    ];
    for (const [query, expected] of cases) {
      const { data } = await search(owner.client, { type: "mevzuat", query });
      assert.equal(label(data.results[0]), expected, query);
      assert.equal(data.results[0].matched, "reference");
    }
    const { data: filtered } = await search(owner.client, { type: "mevzuat", query: "süre", law_codes: ["HMK"], limit: 500 });
    assert.equal(filtered.results.length, 20);
    assert.ok(filtered.results.every((r) => r.law_code === "HMK"));
    // A masked party name is never a search word: the query means the same without it.
    const { data: masked } = await search(owner.client, { type: "mevzuat", query: "[MUVEKKIL_1] kasten öldürme" });
    assert.equal(label(masked.results[0]), "TCK 81");
  });

  it("answers other search types and bad bodies with a Turkish error", async () => {
    const unknown = await search(owner.client, { type: "bilinmeyen", query: "x" });
    assert.equal(unknown.payload.code, "unsupported_type");
    assert.match(unknown.payload.error, /arama türü/);
    const bad = await search(owner.client, { type: "mevzuat", query: 5 });
    assert.equal(bad.payload.code, "invalid_request");
  });

  it("loads Gazette items, amendments and earlier texts only through the service role, checked and once", async () => {
    const rows = [
      {
        kind: "rg_item", rg_date: "2026-11-20", rg_no: "33080", title: "Deneme Kanunu", url: "https://www.resmigazete.gov.tr/eskiler/2026/11/20261120-1.htm",
        category: "KANUN",
        statutes: [
          { law_number: "6098", law_code: "TBK", law_name: "Türk Borçlar Kanunu", article_number: "344", change_kind: "degisiklik", excerpt: "MADDE 3 - deneme" },
          { law_number: "4857", law_code: "İşK", law_name: "İş Kanunu", change_kind: "degisiklik" },
        ],
      },
      { kind: "amendment", law_number: "6098", law_code: "TBK", article_number: "344", change_kind: "degisiklik", change_date: "2026-11-20", amending_law_no: "7600", raw: "deneme" },
      { kind: "version", law_number: "6098", article_number: "344", version_no: 1, text: "eski metin", captured_at: "2025-01-01" },
    ];
    for (const client of [owner.client, anon]) {
      const { error } = await client.rpc("import_legislation_changes", { p_rows: rows });
      assert.notEqual(error, null, "only staff load Gazette data");
    }
    const first = await service.rpc("import_legislation_changes", { p_rows: rows });
    assert.equal(first.error, null);
    assert.deepEqual(first.data, { rg_items: 1, rg_item_statutes: 2, statute_amendments: 1, statute_versions: 1 });
    assert.equal((await service.rpc("import_legislation_changes", { p_rows: rows })).error, null);
    const { data: links } = await owner.client.from("rg_item_statutes").select("statute_id, article_number, rg_items(title)").order("article_number");
    assert.equal(links.length, 2, "a second load adds nothing");
    const { data: article } = await owner.client.from("statutes").select("id").eq("law_code", "TBK").eq("article_number", "344").single();
    assert.equal(links[0].statute_id, article.id, "the article is found by law number and article number");
    assert.equal(links[1].statute_id, null, "a whole-law row names no article");
    const { count } = await owner.client.from("statute_amendments").select("id", { count: "exact", head: true });
    assert.equal(count, 1);

    const invalid = [
      [{ kind: "rg_item", rg_date: "2026-13-01", title: "x" }, /Satır 1: rg_date/],
      [{ kind: "rg_item", rg_date: "2026-11-01", title: "x", url: "http://x" }, /url https/],
      [{ kind: "amendment", law_number: "6098", article_number: "1", change_kind: "degisti" }, /change_kind/],
      [{ kind: "version", law_number: "6098", article_number: "99999", version_no: 1, text: "x" }, /bulunamadı/],
      [{ kind: "baska" }, /kind/],
    ];
    for (const [row, message] of invalid) {
      const { error } = await service.rpc("import_legislation_changes", { p_rows: [row] });
      assert.match(error?.message ?? "", message);
    }
    const { error: partly } = await service.rpc("import_legislation_changes", {
      p_rows: [{ kind: "rg_item", rg_date: "2026-11-02", title: "Geçerli" }, { kind: "baska" }],
    });
    assert.notEqual(partly, null);
    const { data: none } = await owner.client.from("rg_items").select("id").eq("title", "Geçerli");
    assert.deepEqual(none, [], "one bad row and nothing is written");
  });

  it("keeps reference tables read-only and each user's dismissals and stars to that user", async () => {
    const { data: item } = await owner.client.from("rg_items").select("id").eq("title", "Deneme Kanunu").single();
    const { data: article } = await owner.client.from("statutes").select("id").eq("law_code", "TCK").eq("article_number", "81").single();
    for (const table of ["statutes", "rg_items", "rg_item_statutes", "statute_amendments", "statute_versions"]) {
      const update = await owner.client.from(table).update({ id: article.id }).eq("id", article.id).select();
      assert.ok(update.error || update.data.length === 0, table);
    }
    const intruding = await owner.client.from("statutes").insert({ law_code: "X", law_name: "X", article_number: "1", text: "uydurma" });
    assert.notEqual(intruding.error, null);

    assert.equal((await owner.client.from("rg_alert_dismissals").insert({ item_id: item.id })).error, null);
    const duplicate = await owner.client.from("rg_alert_dismissals").insert({ item_id: item.id });
    assert.equal(duplicate.error?.code, "23505");
    assert.deepEqual((await stranger.client.from("rg_alert_dismissals").select("item_id")).data, []);
    const forged = await stranger.client.from("rg_alert_dismissals").insert({ item_id: item.id, user_id: owner.user.id });
    assert.notEqual(forged.error, null);

    // Owner and colleague share an office; the stranger does not.
    const office = crypto.randomUUID();
    assert.equal((await service.from("office_members").insert([{ office_id: office, user_id: owner.user.id }, { office_id: office, user_id: colleague.user.id }])).error, null);
    const { data: star } = await owner.client.from("saved_statutes").insert({ statute_id: article.id }).select("id").single();
    assert.deepEqual((await colleague.client.from("saved_statutes").select("id").eq("id", star.id)).data, [], "a private star is the owner's alone");
    assert.equal((await owner.client.from("saved_statutes").update({ visibility: "org" }).eq("id", star.id)).error, null);
    assert.deepEqual((await colleague.client.from("saved_statutes").select("id").eq("id", star.id)).data, [{ id: star.id }]);
    assert.deepEqual((await stranger.client.from("saved_statutes").select("id").eq("id", star.id)).data, []);
    const removed = await colleague.client.from("saved_statutes").delete().eq("id", star.id).select();
    assert.deepEqual(removed.data, [], "a colleague reads a shared star but cannot remove it");
    const taken = await colleague.client.from("saved_statutes").update({ notes: "benim" }).eq("id", star.id).select();
    assert.deepEqual(taken.data, []);
  });
});
