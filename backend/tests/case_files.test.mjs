// Case files through the real supabase-js with three users: A (owner), C (A's office colleague)
// and B (a stranger). B never reads or changes A's cases, documents, logs or stored files; C does
// only while A shares the case with the office, and never deletes it or changes who sees it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";

describe("case files", () => {
  let backend, service, A, B, C;

  before(async () => {
    backend = await startTestBackend();
    service = makeClient(backend, { key: backend.serviceKey });
    [A, B, C] = [await signedInClient(backend), await signedInClient(backend), await signedInClient(backend)];
    const { data: office, error } = await service.from("offices").insert({ name: "Yılmaz Hukuk Bürosu" }).select().single();
    assert.equal(error, null);
    assert.equal((await service.from("office_members").insert([
      { office_id: office.id, user_id: A.user.id }, { office_id: office.id, user_id: C.user.id },
    ])).error, null);
  });
  after(async () => backend?.stop());

  async function newCase(who, fields = {}) {
    const { data, error } = await who.client.from("case_files").insert({ name: "Ahmet Y. - İş Davası", ...fields }).select().single();
    assert.equal(error, null);
    return data;
  }
  async function newDocument(who, caseId, fields = {}) {
    return who.client.from("case_documents").insert({ case_file_id: caseId, name: "dilekce.pdf", mime: "application/pdf", ...fields }).select().single();
  }
  const share = (caseId, visibility) => A.client.from("case_files").update({ visibility }).eq("id", caseId);

  it("refuses a blank name and keeps each case with its owner and, when shared, the owner's office", async () => {
    const blank = await A.client.from("case_files").insert({ name: "   " });
    assert.equal(blank.error?.code, "23514");

    const mine = await newCase(A, { client_name: "Ahmet Yılmaz" });
    const { data: doc } = await newDocument(A, mine.id, { extracted_text: "gizli metin" });
    const sees = async (who) => ({
      cases: (await who.client.from("case_files").select("id").eq("id", mine.id)).data.length,
      docs: (await who.client.from("case_documents").select("id").eq("case_file_id", mine.id)).data.length,
    });
    assert.deepEqual(await sees(B), { cases: 0, docs: 0 });
    assert.deepEqual(await sees(C), { cases: 0, docs: 0 }, "private: the colleague sees nothing");

    assert.equal((await share(mine.id, "org")).error, null);
    assert.deepEqual(await sees(C), { cases: 1, docs: 1 });
    assert.deepEqual(await sees(B), { cases: 0, docs: 0 }, "the office is not everyone");

    // The colleague edits the matter and adds documents, but never deletes or changes who sees it.
    const edited = await C.client.from("case_files").update({ court: "İstanbul 5. İş Mahkemesi" }).eq("id", mine.id).select();
    assert.equal(edited.data.length, 1);
    assert.equal((await newDocument(C, mine.id, { name: "bilirkişi raporu.pdf" })).error, null);
    for (const patch of [{ visibility: "private" }, { deleted_at: new Date().toISOString() }, { user_id: C.user.id }]) {
      const { error } = await C.client.from("case_files").update(patch).eq("id", mine.id);
      assert.equal(error?.code, "42501", JSON.stringify(patch));
    }
    const hardDelete = await C.client.from("case_files").delete().eq("id", mine.id).select();
    assert.deepEqual(hardDelete.data, []);

    // The stranger can neither change, add to, nor remove anything of A's.
    assert.deepEqual((await B.client.from("case_files").update({ name: "ele geçirildi" }).eq("id", mine.id).select()).data, []);
    assert.ok((await newDocument(B, mine.id)).error, "no documents into someone else's case");
    assert.deepEqual((await B.client.from("case_documents").update({ extracted_text: "x" }).eq("id", doc.id).select()).data, []);
    assert.deepEqual((await B.client.from("case_documents").delete().eq("id", doc.id).select()).data, []);

    // Unshared again: the colleague loses it at once.
    assert.equal((await share(mine.id, "private")).error, null);
    assert.deepEqual(await sees(C), { cases: 0, docs: 0 });
    const { data: after } = await A.client.from("case_files").select("name, court").eq("id", mine.id).single();
    assert.deepEqual(after, { name: "Ahmet Y. - İş Davası", court: "İstanbul 5. İş Mahkemesi" });
  });

  it("links conversations and saved content only to cases their owner may read", async () => {
    const mine = await newCase(A);
    const { data: chat } = await B.client.from("chats").insert({ mode: "sohbet", title: "deneme" }).select().single();
    const cases = [
      ["a stranger's case on a new conversation", () => B.client.from("chats").insert({ mode: "sohbet", case_file_id: mine.id })],
      ["a stranger's case on an existing conversation", () => B.client.from("chats").update({ case_file_id: mine.id }).eq("id", chat.id)],
      ["a stranger's case in the link table", () => B.client.from("chat_case_files").insert({ chat_id: chat.id, case_file_id: mine.id })],
    ];
    for (const [label, attempt] of cases) assert.equal((await attempt()).error?.code, "42501", label);
    const { data: own } = await A.client.from("chats").insert({ mode: "dilekce", case_file_id: mine.id }).select().single();
    assert.equal(own.case_file_id, mine.id);
  });

  it("logs activity and AI use for those who may read the case, and verifies only for those who may change it", async () => {
    const mine = await newCase(A, { visibility: "org" });
    assert.equal((await A.client.rpc("case_file_log", { p_case_file: mine.id, p_action: "open", p_target: null })).error, null);
    assert.equal((await B.client.rpc("case_file_log", { p_case_file: mine.id, p_action: "open" })).error?.code, "42501");
    assert.ok((await A.client.rpc("case_file_log", { p_case_file: mine.id, p_action: "hack" })).error, "unknown actions refused");

    const { data: seen, error } = await C.client.rpc("case_file_activity_list", { p_case_file: mine.id, p_limit: 10 });
    assert.equal(error, null);
    assert.deepEqual(seen.map((r) => [r.action, r.email, r.is_me]), [["open", A.email, false]]);
    assert.equal((await B.client.rpc("case_file_activity_list", { p_case_file: mine.id, p_limit: 10 })).error?.code, "42501");
    assert.equal((await B.client.from("case_file_activity").insert({ case_file_id: mine.id, action: "open" })).error?.code, "42501");

    const { data: logId, error: logError } = await A.client.rpc("log_case_ai_use", {
      p_case_file: mine.id, p_mode: "sohbet", p_summary: "[MUVEKKIL_1] kıdem tazminatı", p_source_count: 3, p_model: "yerel", p_masked_count: 2,
    });
    assert.equal(logError, null);
    assert.equal((await B.client.rpc("log_case_ai_use", { p_case_file: mine.id, p_mode: "sohbet", p_summary: "x" })).error?.code, "42501");
    assert.equal((await B.client.rpc("set_case_ai_verification", { p_log: logId, p_verified: true, p_note: "x" })).error?.code, "42501");
    assert.deepEqual((await B.client.from("case_ai_log").select("id").eq("case_file_id", mine.id)).data, []);

    assert.equal((await C.client.rpc("set_case_ai_verification", { p_log: logId, p_verified: true, p_note: "atıflar teyit edildi" })).error, null);
    const { data: entry } = await A.client.from("case_ai_log").select("verified, verified_note, verified_by, masked_count, source_count").eq("id", logId).single();
    assert.deepEqual(entry, { verified: true, verified_note: "atıflar teyit edildi", verified_by: C.user.id, masked_count: 2, source_count: 3 });
    assert.equal((await A.client.rpc("set_case_ai_verification", { p_log: logId, p_verified: false, p_note: "" })).error, null);
    const { data: cleared } = await A.client.from("case_ai_log").select("verified, verified_at, verified_note").eq("id", logId).single();
    assert.deepEqual(cleared, { verified: false, verified_at: null, verified_note: null });
  });

  it("gives the assistant a case's contents only when it is not sensitive", async () => {
    const open = await newCase(A, { client_name: "Ahmet Yılmaz" });
    await newDocument(A, open.id, { name: "ihtarname.pdf", extracted_text: "ihtarname metni" });
    const { data, error } = await A.client.rpc("case_file_context_sources", { p_case_file: open.id });
    assert.equal(error, null);
    assert.equal(data.case.client_name, "Ahmet Yılmaz");
    assert.deepEqual(data.documents, [{ name: "ihtarname.pdf", extracted_text: "ihtarname metni" }]);

    const secret = await newCase(A, { sensitive: true, client_name: "Ayşe Demir" });
    await newDocument(A, secret.id, { extracted_text: "sağlık raporu" });
    const refused = await A.client.rpc("case_file_context_sources", { p_case_file: secret.id });
    assert.equal(refused.data, null);
    assert.equal(refused.error?.hint, "sensitive");
    assert.equal((await B.client.rpc("case_file_context_sources", { p_case_file: open.id })).error?.code, "42501");
  });

  describe("stored files", () => {
    const pdf = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x34, 0x0a, 0x00, 0xff, 0xfe]);
    let theCase, doc, path;

    before(async () => {
      theCase = await newCase(A);
      doc = (await newDocument(A, theCase.id)).data;
      path = `${A.user.id}/${doc.id}/Bilirkişi_raporu.pdf`;
      const { data, error } = await A.client.storage.from("case-docs")
        .upload(path, new Blob([pdf], { type: "application/pdf" }), { upsert: true });
      assert.equal(error, null);
      assert.equal(data.path, path);
    });

    async function attempts(who) {
      const bucket = who.client.storage.from("case-docs");
      const listed = await bucket.list(`${A.user.id}/${doc.id}`);
      const downloaded = await bucket.download(path);
      const signed = await bucket.createSignedUrl(path, 60);
      return { listed: listed.data?.length ?? 0, downloaded: downloaded.data ? downloaded.data.size : null, signed: Boolean(signed.data) };
    }

    it("serves the owner the same bytes, with the part's type, as data", async () => {
      const { data: blob, error } = await A.client.storage.from("case-docs").download(path);
      assert.equal(error, null);
      assert.deepEqual(new Uint8Array(await blob.arrayBuffer()), pdf);
      const response = await fetch(`${backend.url}/storage/v1/object/case-docs/${encodeURI(path)}`, {
        headers: { Authorization: `Bearer ${A.session.access_token}`, apikey: backend.anonKey },
      });
      assert.equal(response.headers.get("content-type"), "application/pdf");
      assert.equal(response.headers.get("x-content-type-options"), "nosniff");
      assert.match(response.headers.get("content-security-policy"), /sandbox/);
    });

    it("lets the stranger list, download, sign, overwrite or remove nothing; the colleague only while shared", async () => {
      assert.deepEqual(await attempts(B), { listed: 0, downloaded: null, signed: false });
      assert.deepEqual(await attempts(C), { listed: 0, downloaded: null, signed: false });
      assert.equal((await share(theCase.id, "org")).error, null);
      assert.deepEqual(await attempts(C), { listed: 1, downloaded: pdf.length, signed: true });
      assert.deepEqual(await attempts(B), { listed: 0, downloaded: null, signed: false });

      const bucket = B.client.storage.from("case-docs");
      assert.equal((await bucket.upload(path, new Blob(["üzerine"]), { upsert: true })).error?.statusCode, "403");
      assert.ok((await bucket.update(path, new Blob(["üzerine"]))).error);
      assert.deepEqual((await bucket.remove([path])).data, []);
      // Nor may anyone write under another user's folder, even for a document they may change.
      const underA = `${A.user.id}/${doc.id}/colleague.pdf`;
      assert.equal((await C.client.storage.from("case-docs").upload(underA, new Blob(["x"]))).error?.statusCode, "403");
      assert.equal((await share(theCase.id, "private")).error, null);
      assert.deepEqual(await attempts(C), { listed: 0, downloaded: null, signed: false });
      assert.deepEqual((await attempts(A)).downloaded, pdf.length, "A's file is untouched");
    });

    it("signs a download under its Turkish name, and refuses it expired, altered, as a token, or once removed", async () => {
      const bucket = A.client.storage.from("case-docs");
      const { data } = await bucket.createSignedUrl(path, 600, { download: "Bilirkişi raporu (İŞ).pdf" });
      const response = await fetch(data.signedUrl);
      assert.equal(response.status, 200);
      assert.deepEqual(new Uint8Array(await response.arrayBuffer()), pdf);
      const disposition = response.headers.get("content-disposition");
      assert.match(disposition, /^attachment; filename="Bilirki_i raporu \(__\)\.pdf"; /);
      assert.equal(decodeURIComponent(disposition.split("filename*=UTF-8''")[1]), "Bilirkişi raporu (İŞ).pdf");

      const token = new URL(data.signedUrl).searchParams.get("token");
      const altered = data.signedUrl.replace(token, token.slice(0, -2) + (token.endsWith("A") ? "BB" : "AA"));
      const asBearer = await fetch(`${backend.url}/rest/v1/case_files?select=id`, { headers: { apikey: backend.anonKey, Authorization: `Bearer ${token}` } });
      const accessAsSigned = data.signedUrl.replace(token, A.session.access_token);
      const otherPath = data.signedUrl.replace(encodeURI("Bilirkişi_raporu.pdf"), "baska.pdf");
      assert.notEqual(otherPath, data.signedUrl);
      for (const [label, url, status] of [["altered", altered, 400], ["access token as signature", encodeURI(accessAsSigned), 400], ["other object", otherPath, 400]])
        assert.equal((await fetch(url)).status, status, label);
      assert.equal(asBearer.status, 401, "a signed-URL token is no access token");

      const { data: short } = await bucket.createSignedUrl(path, 1);
      await new Promise((r) => setTimeout(r, 2100));
      const expired = await fetch(short.signedUrl);
      assert.equal(expired.status, 400);
      assert.match((await expired.json()).error, /InvalidJWT/);

      const { data: removed } = await bucket.remove([path]);
      assert.deepEqual(removed.map((o) => o.name), [path]);
      assert.equal((await fetch(data.signedUrl)).status, 404, "a removed object is no longer served");
      assert.equal((await bucket.upload(path, new Blob([pdf], { type: "application/pdf" }))).error, null, "put back for later tests");
    });

    it("answers with the storage errors and leaves no file or row behind a refused upload", async () => {
      const admin = service.storage;
      assert.equal((await A.client.storage.createBucket("kisisel", { public: false })).error?.statusCode, "403");
      assert.equal((await admin.createBucket("kucuk", { public: false, fileSizeLimit: 1000, allowedMimeTypes: ["application/pdf", "image/*"] })).error, null);
      const small = service.storage.from("kucuk");
      const cases = [
        ["duplicate without upsert", () => A.client.storage.from("case-docs").upload(path, new Blob([pdf], { type: "application/pdf" })), "409"],
        ["bigger than the bucket allows", () => small.upload("a.pdf", new Blob([new Uint8Array(1001)], { type: "application/pdf" })), "413"],
        ["a type the bucket refuses", () => small.upload("a.txt", new Blob(["metin"], { type: "text/plain" })), "415"],
        ["a key climbing out of its folder", async () => {
          const response = await fetch(`${backend.url}/storage/v1/object/kucuk/a/..%2Fb.pdf`, {
            method: "POST", headers: { Authorization: `Bearer ${backend.serviceKey}`, "Content-Type": "application/pdf" }, body: "x",
          });
          return { error: await response.json() };
        }, "400"],
        ["a bucket that does not exist", () => service.storage.from("yok").upload("a.pdf", new Blob(["x"])), "404"],
      ];
      for (const [label, attempt, statusCode] of cases) assert.equal((await attempt()).error?.statusCode, statusCode, label);
      assert.equal((await small.upload("resim.png", new Blob([new Uint8Array(1000)], { type: "image/png" }))).error, null, "exactly the limit fits");

      const rows = [...(await service.storage.from("case-docs").list(`${A.user.id}/${doc.id}`)).data, ...(await small.list()).data];
      const files = readdirSync(join(backend.storageDir, "objects")).sort();
      assert.deepEqual(files, rows.map((r) => r.id).sort(), "one file per object row, nothing else");
      assert.deepEqual(readdirSync(join(backend.storageDir, "tmp")), []);
    });
  });
});
