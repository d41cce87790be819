// Reminders through the real supabase-js with A (owner), C (A's office colleague) and B (a
// stranger): B reads, changes, assigns or completes none of A's reminders; C sees A's reminders only
// in the office agenda and only for cases A shares with the office.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";

const istanbulDay = (offsetDays) => {
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul" }).format(new Date());
  const day = new Date(`${today}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() + offsetDays);
  return day.toISOString().slice(0, 10);
};

describe("reminders", () => {
  let backend, A, B, C, shared, personal;

  before(async () => {
    backend = await startTestBackend();
    const service = makeClient(backend, { key: backend.serviceKey });
    [A, B, C] = [await signedInClient(backend), await signedInClient(backend), await signedInClient(backend)];
    const { data: office } = await service.from("offices").insert({ name: "Yılmaz Hukuk Bürosu" }).select().single();
    assert.equal((await service.from("office_members").insert([
      { office_id: office.id, user_id: A.user.id }, { office_id: office.id, user_id: C.user.id },
    ])).error, null);
    const newCase = async (fields) => (await A.client.from("case_files").insert(fields).select().single()).data;
    shared = await newCase({ name: "Ahmet Y. - İş Davası", client_name: "Ahmet Yılmaz", visibility: "org" });
    personal = await newCase({ name: "Kişisel dosya" });
  });
  after(async () => backend?.stop());

  const add = (who, fields) =>
    who.client.from("reminders").insert({ label: "Duruşma · Ankara 3. Asliye Hukuk Mahkemesi · 2024/512", due_date: istanbulDay(3), ...fields }).select().single();

  it("keeps each reminder with its owner and refuses a case the writer cannot read", async () => {
    const { data: mine, error } = await add(A, { case_file_id: shared.id, due_time: "09:30", kind: "hatirlatici", source: "uyap" });
    assert.equal(error, null);
    assert.equal(mine.due_time, "09:30:00");
    assert.equal((await B.client.from("reminders").select("id")).data.length, 0);
    assert.equal((await C.client.from("reminders").select("id")).data.length, 0, "colleagues use the agenda, not the table");
    const changed = await B.client.from("reminders").update({ label: "değişti" }).eq("id", mine.id).select();
    assert.equal(changed.data?.length ?? 0, 0);
    const removed = await B.client.from("reminders").delete().eq("id", mine.id).select();
    assert.equal(removed.data?.length ?? 0, 0);
    const onA = await B.client.from("reminders").insert({ label: "x", due_date: istanbulDay(1), case_file_id: shared.id });
    assert.equal(onA.error?.code, "42501", "B cannot file a reminder under A's case");
    const asA = await B.client.from("reminders").insert({ label: "x", due_date: istanbulDay(1), user_id: A.user.id });
    assert.equal(asA.error?.code, "42501", "nor write one in A's name");
    const sneakAssign = await A.client.from("reminders").update({ assignee_id: C.user.id }).eq("id", mine.id);
    assert.ok(sneakAssign.error, "the assignee is set only through the procedure");
    assert.equal((await add(A, { remind_days_before: 5 })).error?.code, "23514");
    const { data: still } = await A.client.from("reminders").select("label").eq("id", mine.id).single();
    assert.equal(still.label, "Duruşma · Ankara 3. Asliye Hukuk Mahkemesi · 2024/512");
  });

  it("shares only shared-case items in the office agenda, and lets only the owner assign", async () => {
    const { data: open } = await add(A, { case_file_id: shared.id, kind: "sure", rule_name: "İstinaf süresi" });
    const { data: hidden } = await add(A, { case_file_id: personal.id });
    const { data: noCase } = await add(A, {});
    const { data: far } = await add(A, { case_file_id: shared.id, due_date: istanbulDay(90) });
    const agenda = async (who, days = 60) => {
      const { data, error } = await who.client.rpc("buro_gundemi", { p_gun: days });
      assert.equal(error, null);
      return data.map((item) => item.id);
    };
    const seenByC = await agenda(C);
    assert.ok(seenByC.includes(open.id));
    for (const id of [hidden.id, noCase.id, far.id]) assert.ok(!seenByC.includes(id));
    assert.deepEqual(await agenda(B), [], "a stranger has no office agenda");
    const item = (await C.client.rpc("buro_gundemi", { p_gun: 60 })).data.find((row) => row.id === open.id);
    assert.equal(item.case_file_name, "Ahmet Yılmaz");
    assert.equal(item.sahip_id, A.user.id);

    const assign = (who, id, to) => who.client.rpc("hatirlatici_ata", { p_id: id, p_atanan: to });
    assert.equal((await assign(B, open.id, B.user.id)).error?.message, "forbidden");
    assert.equal((await assign(C, open.id, C.user.id)).error?.message, "forbidden");
    assert.equal((await assign(A, open.id, B.user.id)).error?.message, "assignee_not_allowed");
    assert.equal((await assign(A, hidden.id, C.user.id)).error?.message, "assignee_not_allowed", "C cannot read the personal case");
    assert.equal((await assign(A, open.id, C.user.id)).error, null);
    assert.equal((await C.client.rpc("buro_gundemi", { p_gun: 60 })).data.find((row) => row.id === open.id).atanan_id, C.user.id);

    const complete = (who, id) => who.client.rpc("buro_gundem_tamamla", { p_id: id, p_bitti: true });
    assert.equal((await complete(B, open.id)).error?.message, "forbidden");
    assert.equal((await complete(C, hidden.id)).error?.message, "forbidden");
    assert.equal((await complete(C, open.id)).error, null, "the assignee completes");
    assert.ok(!(await agenda(C)).includes(open.id));
    const { data: done } = await A.client.from("reminders").select("done_at").eq("id", open.id).single();
    assert.ok(done.done_at);
    assert.equal((await assign(A, open.id, null)).error, null, "null unassigns");
  });

  it("gives each user one calendar token of their own", async () => {
    const first = await A.client.rpc("ensure_calendar_token");
    const again = await A.client.rpc("ensure_calendar_token");
    const other = await B.client.rpc("ensure_calendar_token");
    assert.equal(first.error, null);
    assert.match(first.data, /^[0-9a-f]{64}$/);
    assert.equal(again.data, first.data);
    assert.notEqual(other.data, first.data);
    assert.equal((await B.client.from("calendar_tokens").select("*")).error?.code, "42501");
    const anon = makeClient(backend);
    assert.ok((await anon.rpc("ensure_calendar_token")).error);
  });
  it("serves the phone feed only for the token's owner, revealing nothing else", async () => {
    const { data: entry } = await add(A, { label: "Bilirkişi raporuna itiraz, son gün; ekleri unutma", kind: "sure", due_time: "14:00" });
    const tokenA = (await A.client.rpc("ensure_calendar_token")).data;
    const tokenB = (await B.client.rpc("ensure_calendar_token")).data;
    const { data: entryB } = await add(B, { label: "B'nin kaydı" });
    const feed = async (path) => {
      const res = await fetch(`${backend.url}/ics/${path}`);
      return { status: res.status, type: res.headers.get("content-type"), body: await res.text() };
    };
    const all = await feed(tokenA);
    assert.equal(all.status, 200);
    assert.match(all.type, /^text\/calendar/);
    assert.ok(all.body.startsWith("BEGIN:VCALENDAR\r\n") && all.body.endsWith("END:VCALENDAR\r\n"));
    const unfolded = all.body.replace(/\r\n /g, "");
    assert.ok(unfolded.includes(`UID:${entry.id}@doravek\r\n`));
    assert.ok(unfolded.includes("SUMMARY:Bilirkişi raporuna itiraz\\, son gün\\; ekleri unutma\r\n"));
    assert.ok(unfolded.includes("T110000Z\r\n"), "14:00 in Istanbul is 11:00 UTC");
    assert.ok(!unfolded.includes(entryB.id), "A's token never yields B's entries");
    for (const line of all.body.split("\r\n")) assert.ok(Buffer.byteLength(line) <= 75, line);
    const events = all.body.split("BEGIN:VEVENT").length - 1;
    assert.equal(events, (all.body.match(/\r\nDTSTAMP:/g) ?? []).length);

    const one = await feed(`${tokenA}?id=${entry.id}`);
    assert.equal(one.body.split("BEGIN:VEVENT").length - 1, 1);
    for (const path of [`${tokenA}?id=${entryB.id}`, `${tokenB.replace(/.$/, (c) => (c === "0" ? "1" : "0"))}`, "kisa", `${tokenA}?id=x'%20OR%201=1`]) {
      const miss = await feed(path);
      assert.equal(miss.status, 404, path);
      assert.equal(miss.body, "Bulunamadı.", path);
    }
  });
});
