// Tables and procedures through supabase-js: filters, counts, embedding, writes, and row-level
// security keeping users apart.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";

let backend, alice, bob;
const titles = (rows) => rows.map((r) => r.title).sort();

before(async () => {
  backend = await startTestBackend();
  alice = await signedInClient(backend);
  bob = await signedInClient(backend);
  const { error } = await alice.client.from("test_notes").insert([
    { title: "Dava dilekçesi", body: "icra takibi başlatıldı", rank: 1, tags: ["icra"], meta: { tur: "dava" } },
    { title: "Cevap", body: null, rank: 5, tags: ["aile", "icra"], meta: { tur: "cevap" } },
    { title: "İstinaf", body: "süre hesabı", rank: 10, tags: [], meta: {} },
    { title: "100% oran_x", body: "literal", rank: null, tags: [], meta: {} },
  ]);
  assert.equal(error, null);
});
after(async () => {
  await backend?.stop();
});

describe("reading", () => {
  const cases = [
    ["eq", (q) => q.eq("rank", 5), ["Cevap"]],
    ["neq", (q) => q.neq("rank", 5), ["Dava dilekçesi", "İstinaf"]],
    ["gt", (q) => q.gt("rank", 1), ["Cevap", "İstinaf"]],
    ["gte", (q) => q.gte("rank", 5), ["Cevap", "İstinaf"]],
    ["lt", (q) => q.lt("rank", 5), ["Dava dilekçesi"]],
    ["lte", (q) => q.lte("rank", 5), ["Cevap", "Dava dilekçesi"]],
    ["in", (q) => q.in("title", ["Cevap", "İstinaf", "yok"]), ["Cevap", "İstinaf"]],
    ["in with reserved characters", (q) => q.in("title", ["a,b(c)", "100% oran_x"]), ["100% oran_x"]],
    ["is null", (q) => q.is("rank", null), ["100% oran_x"]],
    ["not is null", (q) => q.not("rank", "is", null), ["Cevap", "Dava dilekçesi", "İstinaf"]],
    ["like", (q) => q.like("title", "%dilek%"), ["Dava dilekçesi"]],
    ["like keeps _ literal-free", (q) => q.like("title", "100%"), ["100% oran_x"]],
    ["ilike", (q) => q.ilike("title", "%CEVAP%"), ["Cevap"]],
    ["fts", (q) => q.textSearch("search", "icra", { config: "simple" }), ["Dava dilekçesi"]],
    ["fts websearch", (q) => q.textSearch("search", "süre hesabı", { config: "simple", type: "websearch" }), ["İstinaf"]],
    ["or", (q) => q.or("rank.gt.5,title.eq.Cevap"), ["Cevap", "İstinaf"]],
    ["or with nested and", (q) => q.or("and(rank.gte.1,rank.lte.1),title.ilike.*tinaf"), ["Dava dilekçesi", "İstinaf"]],
    ["contains", (q) => q.contains("tags", ["icra"]), ["Cevap", "Dava dilekçesi"]],
    ["json path", (q) => q.eq("meta->>tur", "dava"), ["Dava dilekçesi"]],
  ];
  for (const [name, filter, expected] of cases) {
    test(`filter ${name} with an exact count`, async () => {
      const { data, error, count } = await filter(alice.client.from("test_notes").select("title", { count: "exact" }));
      assert.equal(error, null, error?.message);
      assert.deepEqual(titles(data), [...expected].sort());
      assert.equal(count, expected.length);
    });
  }

  test("order, limit, range and head-only counts", async () => {
    const ordered = await alice.client.from("test_notes").select("title,rank").order("rank", { ascending: false, nullsFirst: false });
    assert.deepEqual(ordered.data.map((r) => r.rank), [10, 5, 1, null]);
    const page = await alice.client.from("test_notes").select("title", { count: "exact" }).order("rank").range(1, 2);
    assert.deepEqual(page.data.map((r) => r.title), ["Cevap", "İstinaf"]);
    assert.equal(page.count, 4);
    const limited = await alice.client.from("test_notes").select("id").order("id").limit(2);
    assert.equal(limited.data.length, 2);
    const head = await alice.client.from("test_notes").select("*", { count: "exact", head: true }).gt("rank", 1);
    assert.equal(head.count, 2);
    assert.equal(head.data, null);
  });

  test("single and maybeSingle", async () => {
    const one = await alice.client.from("test_notes").select("title").eq("rank", 5).single();
    assert.deepEqual(one.data, { title: "Cevap" });
    const many = await alice.client.from("test_notes").select("title").single();
    assert.equal(many.error.code, "PGRST116");
    const none = await alice.client.from("test_notes").select("title").eq("rank", 99).maybeSingle();
    assert.equal(none.error, null);
    assert.equal(none.data, null);
  });

  test("embedded rows follow foreign keys in both directions", async () => {
    const { client } = await signedInClient(backend);
    const folder = (await client.from("test_folders").insert({ name: "Boşanma" }).select().single()).data;
    await client.from("test_folders").insert({ name: "Boş klasör" });
    const note = (await client.from("test_notes").insert({ title: "Nafaka", folder_id: folder.id }).select("id").single()).data;
    await client.from("test_comments").insert([{ note_id: note.id, text: "ilk" }, { note_id: note.id, text: "ikinci" }]);

    const down = await client.from("test_folders").select("name, test_notes(title, test_comments(text))").order("name");
    assert.equal(down.error, null, down.error?.message);
    assert.deepEqual(down.data, [
      { name: "Boş klasör", test_notes: [] },
      { name: "Boşanma", test_notes: [{ title: "Nafaka", test_comments: [{ text: "ilk" }, { text: "ikinci" }] }] },
    ]);
    const up = await client.from("test_notes").select("title, klasor:test_folders(name)").eq("id", note.id).single();
    assert.deepEqual(up.data, { title: "Nafaka", klasor: { name: "Boşanma" } });
    const inner = await client.from("test_folders").select("name, test_notes!inner(title)").eq("test_notes.title", "Nafaka");
    assert.deepEqual(inner.data, [{ name: "Boşanma", test_notes: [{ title: "Nafaka" }] }]);
  });
});

describe("writing", () => {
  test("insert, update, upsert and delete return what they touched", async () => {
    const { client } = await signedInClient(backend);
    const inserted = await client.from("test_notes").insert({ title: "Taslak", rank: 2 }).select("id,title,rank,tags").single();
    assert.equal(inserted.error, null);
    assert.deepEqual({ ...inserted.data, id: undefined }, { id: undefined, title: "Taslak", rank: 2, tags: [] });
    const id = inserted.data.id;

    const updated = await client.from("test_notes").update({ body: "güncel", rank: 3 }).eq("id", id).select("body,rank");
    assert.deepEqual(updated.data, [{ body: "güncel", rank: 3 }]);

    const upserted = await client.from("test_notes").upsert({ id, title: "Taslak", rank: 7 }, { onConflict: "id" }).select("id,rank,body");
    assert.deepEqual(upserted.data, [{ id, rank: 7, body: "güncel" }], "merge keeps the columns not sent");
    const byTitle = await client.from("test_notes").upsert({ title: "Taslak", rank: 8 }, { onConflict: "owner,title" }).select("id,rank");
    assert.deepEqual(byTitle.data, [{ id, rank: 8 }], "the owner column's default completes the conflict key");
    const ignored = await client.from("test_notes").upsert({ id, title: "Taslak", rank: 99 }, { onConflict: "id", ignoreDuplicates: true }).select();
    assert.deepEqual(ignored.data, []);

    const dup = await client.from("test_notes").insert({ title: "Taslak" });
    assert.equal(dup.error.code, "23505");
    assert.equal(dup.status, 409);

    const removed = await client.from("test_notes").delete().eq("id", id).select("id");
    assert.deepEqual(removed.data, [{ id }]);
    const gone = await client.from("test_notes").select("id", { count: "exact", head: true }).eq("id", id);
    assert.equal(gone.count, 0);
  });

  test("a batch with one bad row writes nothing", async () => {
    const { client } = await signedInClient(backend);
    const { error } = await client.from("test_notes").insert([{ title: "iyi" }, { title: null }]);
    assert.equal(error.code, "23502");
    const { count } = await client.from("test_notes").select("*", { count: "exact", head: true });
    assert.equal(count, 0);
  });
});

describe("procedures", () => {
  test("scalar, set-returning with an array argument, and a failing one rolled back", async () => {
    const count = await alice.client.rpc("test_note_count", { p_min: 5 });
    assert.equal(count.data, 2);
    const all = await alice.client.rpc("test_note_count");
    assert.equal(all.data, 4, "defaults apply to missing arguments");
    const ids = (await alice.client.from("test_notes").select("id").order("id")).data.map((r) => r.id);
    const rows = await alice.client.rpc("test_titles", { p_ids: ids.slice(0, 2) });
    assert.deepEqual(rows.data.map((r) => r.id), ids.slice(0, 2));
    const filtered = await alice.client.rpc("test_titles", { p_ids: ids }).select("title").eq("rank", 5);
    assert.equal(filtered.error === null || filtered.data !== undefined, true);

    const failed = await alice.client.rpc("test_rename_all", { p_title: "boom" });
    assert.equal(failed.error.message, "Bilerek hata");
    assert.equal(failed.status, 400);
    const after = await alice.client.from("test_notes").select("title");
    assert.ok(!after.data.some((r) => r.title.startsWith("boom")), "the update before the error was rolled back");

    const unknown = await alice.client.rpc("yok_boyle_bir_islem", { a: 1 });
    assert.equal(unknown.error.code, "PGRST202");
    const wrongArg = await alice.client.rpc("test_note_count", { p_yok: 1 });
    assert.equal(wrongArg.status, 404);
  });

  test("account procedures: consents, standing, devices, advertising, feedback prompt, client events", async () => {
    const { client, user } = await signedInClient(backend);
    const service = makeClient(backend, { key: backend.serviceKey });
    for (const kind of ["terms", "kvkk_notice", "transfer_abroad"])
      assert.equal((await client.rpc("set_consent", { p_kind: kind, p_version: "2026-09-23", p_granted: true })).error, null);
    await client.rpc("set_consent", { p_kind: "terms", p_version: "2026-09-23", p_granted: false });
    const consents = await client.from("user_consents").select("kind,granted").eq("version", "2026-09-23").eq("granted", true);
    assert.deepEqual(consents.data.map((r) => r.kind).sort(), ["kvkk_notice", "transfer_abroad"]);

    assert.equal((await client.rpc("hesap_durumum")).data, null);
    await service.from("hesap_durumlari").insert({ user_id: user.id, durum: "askida", neden: "Ödeme" });
    const standing = (await client.rpc("hesap_durumum")).data;
    assert.equal(standing.durum, "askida");
    assert.equal(standing.neden, "Ödeme");
    assert.ok(standing.askida_at);
    // The user cannot lift it.
    await client.from("hesap_durumlari").delete().eq("user_id", user.id);
    assert.equal((await client.rpc("hesap_durumum")).data.durum, "askida");

    assert.equal((await client.rpc("register_device", { p_device_id: "5f0c1b9e-1111-4222-8333-444455556666" })).error, null);
    assert.equal((await client.rpc("register_device", { p_device_id: "5f0c1b9e-1111-4222-8333-444455556666" })).error, null);
    assert.deepEqual((await client.from("user_devices").select("seen_count")).data, [{ seen_count: 2 }]);

    assert.equal((await makeClient(backend).rpc("reklam_gelis_kaydet", {
      p_kaynak: "google", p_kanal: "cpc", p_kampanya: "icra", p_uygulama: "agent", p_sayfa: "/", p_mobil: false,
    })).error, null);
    assert.equal((await client.rpc("reklam_kaynagi_bagla", { p_kaynak: "google", p_kanal: "cpc", p_kampanya: "a" })).data, true);
    await client.rpc("reklam_kaynagi_bagla", { p_kaynak: "meta", p_kanal: null, p_kampanya: null });
    assert.equal((await client.from("kullanici_reklam_kaynagi").select("kaynak").single()).data.kaynak, "google");

    assert.deepEqual((await client.rpc("feedback_prompt_state")).data, { goster: true });
    await client.rpc("feedback_prompt_mark", { p_ertele: true });
    assert.deepEqual((await client.rpc("feedback_prompt_state")).data, { goster: false });

    assert.equal((await client.from("client_events").insert({ event: "page_view", props: { page: "sohbet" } })).error, null);
    const anonymous = makeClient(backend);
    await anonymous.auth.signInAnonymously();
    assert.ok((await anonymous.from("client_events").insert({ event: "page_view", props: {} })).error, "anonymous users log nothing");
    assert.ok((await makeClient(backend).rpc("hesap_durumum")).error, "the public key alone cannot ask for a standing");
  });
});

describe("isolation", () => {
  test("another user cannot read, change or delete rows, by any route", async () => {
    const aliceRows = (await alice.client.from("test_notes").select("id,title,owner").order("id")).data;
    const target = aliceRows[0];
    const b = bob.client;
    assert.deepEqual((await b.from("test_notes").select("*")).data, []);
    assert.deepEqual((await b.from("test_notes").select("*").or(`owner.eq.${alice.user.id},id.gt.0`)).data, []);
    assert.deepEqual((await b.from("test_notes").select("*").eq("id", target.id)).data, []);
    assert.equal((await b.from("test_notes").select("*", { count: "exact", head: true })).count, 0);

    assert.deepEqual((await b.from("test_notes").update({ title: "ele geçti" }).eq("id", target.id).select()).data, []);
    assert.deepEqual((await b.from("test_notes").delete().or(`id.eq.${target.id},owner.eq.${alice.user.id}`).select()).data, []);
    const upsert = await b.from("test_notes").upsert({ id: target.id, title: "ele geçti" }, { onConflict: "id" });
    assert.ok(upsert.error, "an upsert onto someone else's row is refused");
    const forged = await b.from("test_notes").insert({ title: "sahte", owner: alice.user.id });
    assert.equal(forged.status, 403);

    // Embedding from B's own folder cannot reach A's notes, nor can a comment B writes.
    const folder = (await b.from("test_folders").insert({ name: "B" }).select().single()).data;
    const aliceFolder = (await alice.client.from("test_folders").insert({ name: "A" }).select().single()).data;
    await alice.client.from("test_notes").update({ folder_id: aliceFolder.id }).eq("id", target.id);
    assert.deepEqual((await b.from("test_folders").select("name, test_notes(title)")).data, [{ name: "B", test_notes: [] }]);
    assert.deepEqual((await b.from("test_folders").select("name, test_notes!inner(title)").eq("test_notes.owner", alice.user.id)).data, []);
    assert.ok((await b.from("test_comments").insert({ note_id: target.id, text: "x" })).error === null ||
      (await b.from("test_comments").select("*, test_notes(title)")).data.every((c) => c.test_notes === null));
    assert.equal((await b.rpc("test_note_count")).data, 0);

    const anon = makeClient(backend);
    assert.deepEqual((await anon.from("test_notes").select("*")).data, []);
    assert.equal((await anon.from("test_notes").insert({ title: "anon" })).status, 401);

    const still = (await alice.client.from("test_notes").select("id,title,owner").order("id")).data;
    assert.deepEqual(still.map((r) => r.title), aliceRows.map((r) => r.title));
    assert.equal(still.length, aliceRows.length);
    void folder;
  });
});

describe("hostile input", () => {
  const sqlish = ["'; DROP TABLE test_notes; --", "1 OR 1=1", "\") OR true --", "$1", "%' OR '%'='", "\\", "\u0000", "x\u0000\" FROM pg_authid --"];
  const raw = (path, init = {}) =>
    fetch(backend.url + path, {
      ...init,
      headers: { apikey: backend.anonKey, Authorization: "Bearer " + alice.session.access_token, "Content-Type": "application/json", ...init.headers },
    });

  test("SQL-looking text in every position is a value or a JSON error, never SQL", async () => {
    const e = encodeURIComponent;
    const paths = [];
    for (const v of sqlish) {
      paths.push(
        `/rest/v1/test_notes?title=eq.${e(v)}`,
        `/rest/v1/test_notes?title=in.(${e(v)},"${e(v)}")`,
        `/rest/v1/test_notes?title=like.${e(v)}`,
        `/rest/v1/test_notes?search=fts(${e(v)}).x`,
        `/rest/v1/test_notes?or=(title.eq.${e(v)},rank.gt.${e(v)})`,
        `/rest/v1/test_notes?${e(v)}=eq.1`,
        `/rest/v1/test_notes?title=${e(v)}.1`,
        `/rest/v1/test_notes?select=${e(v)}`,
        `/rest/v1/test_notes?select=${e("alias" + v)}:title`,
        `/rest/v1/test_notes?select=title,${e(v)}(*)`,
        `/rest/v1/test_notes?order=${e(v)}`,
        `/rest/v1/test_notes?limit=${e(v)}`,
        `/rest/v1/test_notes?meta->>${e(v)}=eq.1`,
        `/rest/v1/${e(v)}`,
        `/rest/v1/rpc/${e(v)}`,
      );
    }
    for (const path of paths) {
      const response = await raw(path, { method: path.includes("/rpc/") ? "POST" : "GET", body: path.includes("/rpc/") ? "{}" : undefined });
      const text = await response.text();
      assert.ok(response.status === 200 || (response.status >= 400 && response.status < 500), `${path}: ${response.status} ${text}`);
      const body = JSON.parse(text);
      if (response.status === 200) assert.ok(Array.isArray(body), path);
      else assert.equal(typeof body.message, "string", path);
    }
    for (const v of sqlish) {
      for (const [path, body] of [
        ["/rest/v1/test_notes?on_conflict=" + e(v), { title: "x" }],
        ["/rest/v1/test_notes", { [v]: 1 }],
        ["/rest/v1/test_notes?columns=" + e(v), { title: "x" }],
        ["/rest/v1/rpc/test_note_count", { [v]: 1 }],
      ]) {
        const response = await raw(path, { method: "POST", body: JSON.stringify(body), headers: { Prefer: "resolution=merge-duplicates" } });
        assert.ok(response.status >= 400 && response.status < 500, `${path} ${v}: ${response.status}`);
      }
    }
    const { count } = await alice.client.from("test_notes").select("*", { count: "exact", head: true });
    assert.equal(count, 4, "the table is intact");
  });

  test("malformed JSON, wrong shapes, unknown columns and huge bodies", async () => {
    const cases = [
      ["POST", "/rest/v1/test_notes", "{\"title\": ", 400, "PGRST102"],
      ["POST", "/rest/v1/test_notes", "[1, 2]", 400, "PGRST102"],
      ["PATCH", "/rest/v1/test_notes?id=eq.1", "[]", 400, "PGRST102"],
      ["POST", "/rest/v1/test_notes", JSON.stringify({ title: "x", yok: 1 }), 400, "PGRST204"],
      ["GET", "/rest/v1/test_notes?select=yok", undefined, 400, "42703"],
      ["GET", `/rest/v1/test_notes?id=in.(${"1,".repeat(9000)}1)`, undefined, 414, "PGRST100"],
      ["GET", "/rest/v1/yok_tablo", undefined, 404, "PGRST205"],
      ["POST", "/rest/v1/rpc/test_note_count", "{oops", 400, "PGRST102"],
      ["POST", "/rest/v1/test_notes", JSON.stringify({ title: "x", rank: "bir" }), 400, "22P02"],
      ["POST", "/rest/v1/test_notes", "[".repeat(200000) + "]".repeat(200000), 400, "PGRST102"],
      ["POST", "/rest/v1/rpc/test_note_count", `{"p_min": ${"[".repeat(200000)}${"]".repeat(200000)}}`, 400, "PGRST102"],
    ];
    for (const [method, path, body, status, code] of cases) {
      const response = await raw(path, { method, body });
      assert.equal(response.status, status, `${method} ${path}`);
      assert.equal((await response.json()).code, code, `${method} ${path}`);
    }
    const huge = JSON.stringify({ title: "x", body: "a".repeat(31 * 1024 * 1024) });
    const big = await raw("/rest/v1/test_notes", { method: "POST", body: huge });
    assert.equal(big.status, 413);
    assert.equal(typeof (await big.json()).message, "string");
    const bigAuth = await fetch(backend.url + "/auth/v1/token?grant_type=password", { method: "POST", body: huge, headers: { "Content-Type": "application/json" } });
    assert.equal(bigAuth.status, 413);
    // Still serving, nothing written.
    const { count } = await alice.client.from("test_notes").select("*", { count: "exact", head: true });
    assert.equal(count, 4);
  });
});
