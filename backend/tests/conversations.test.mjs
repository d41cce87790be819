// Conversation tables: every row belongs to its user, and nobody reaches another user's
// conversations, messages, attachments, snapshots or recovered answers.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { signedInClient, startTestBackend } from "./helpers.mjs";

describe("conversation tables", () => {
  let backend, owner, other, chatId;

  before(async () => {
    backend = await startTestBackend();
    owner = await signedInClient(backend);
    other = await signedInClient(backend);
    const { data, error } = await owner.client.from("chats").insert({ mode: "sohbet", title: "Kıdem tazminatı" }).select("id").single();
    assert.equal(error, null);
    chatId = data.id;
  });
  after(() => backend?.stop());

  it("lets the owner write and read a conversation's rows", async () => {
    const messageId = randomUUID();
    const db = owner.client;
    assert.equal((await db.from("chat_messages").insert({ id: messageId, chat_id: chatId, idx: 0, kind: "user", text: "Soru" })).error, null);
    assert.equal((await db.from("sohbet_ekleri").upsert({ chat_id: chatId, files: [{ name: "a.pdf", text: "x" }] }, { onConflict: "chat_id" })).error, null);
    // A conversation links only to a case its owner may read.
    const { data: caseFile } = await db.from("case_files").insert({ name: "Kıdem davası" }).select("id").single();
    assert.equal((await db.from("chat_case_files").upsert({ chat_id: chatId, case_file_id: caseFile.id }, { onConflict: "chat_id,case_file_id" })).error, null);
    assert.equal((await db.from("search_snapshots").upsert({ chat_id: chatId, mode: "karar", query: "q", payload: { sonuclar: [1] } }, { onConflict: "chat_id" })).error, null);
    const { data } = await db.from("chat_messages").select("id").eq("chat_id", chatId);
    assert.deepEqual(data, [{ id: messageId }]);
  });

  it("hides every row from another user and refuses writes into the owner's conversation", async () => {
    const db = other.client;
    for (const table of ["chats", "chat_messages", "sohbet_ekleri", "chat_case_files", "search_snapshots"]) {
      const { data, error } = await db.from(table).select("*");
      assert.equal(error, null, table);
      assert.deepEqual(data, [], table);
    }
    const intruding = await db.from("chat_messages").insert({ id: randomUUID(), chat_id: chatId, idx: 5, kind: "user", text: "x" });
    assert.notEqual(intruding.error, null);
    const claimed = await db.from("chats").insert({ mode: "sohbet", user_id: owner.user.id });
    assert.notEqual(claimed.error, null);
    await db.from("chats").update({ title: "değişti" }).eq("id", chatId);
    await db.from("chats").delete().eq("id", chatId);
    const { data } = await owner.client.from("chats").select("title").eq("id", chatId).single();
    assert.equal(data.title, "Kıdem tazminatı");
  });

  it("gives recovered answers only to their owner, who consumes them", async () => {
    const mesajId = randomUUID();
    const write = await fetch(`${backend.url}/rest/v1/sohbet_kurtarma`, {
      method: "POST",
      headers: { Authorization: `Bearer ${backend.serviceKey}`, apikey: backend.anonKey, "Content-Type": "application/json" },
      body: JSON.stringify({ mesaj_id: mesajId, user_id: owner.user.id, metin: "Cevap" }),
    });
    assert.equal(write.status < 300, true);
    assert.deepEqual((await other.client.from("sohbet_kurtarma").select("metin")).data, []);
    await other.client.from("sohbet_kurtarma").delete().eq("mesaj_id", mesajId);
    assert.equal((await owner.client.from("sohbet_kurtarma").insert({ mesaj_id: randomUUID(), user_id: owner.user.id, metin: "sahte" })).error !== null, true);
    assert.deepEqual((await owner.client.from("sohbet_kurtarma").select("metin").eq("mesaj_id", mesajId)).data, [{ metin: "Cevap" }]);
    await owner.client.from("sohbet_kurtarma").delete().eq("mesaj_id", mesajId);
    assert.deepEqual((await owner.client.from("sohbet_kurtarma").select("metin")).data, []);
  });

  it("keeps the list order when a conversation is deleted and restored, and counts deleted ones", async () => {
    const db = owner.client;
    const { data: before } = await db.from("chats").select("updated_at").eq("id", chatId).single();
    await db.from("chats").update({ deleted_at: new Date().toISOString() }).eq("id", chatId);
    const { count } = await db.from("chats").select("id", { count: "exact", head: true }).not("deleted_at", "is", null);
    assert.equal(count, 1);
    await db.from("chats").update({ deleted_at: null }).eq("id", chatId);
    const { data: afterRestore } = await db.from("chats").select("updated_at").eq("id", chatId).single();
    assert.equal(afterRestore.updated_at, before.updated_at);
    await db.from("chats").delete().eq("id", chatId);
    assert.deepEqual((await db.from("chat_messages").select("id")).data, []);
  });
});
