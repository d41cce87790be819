// The feedback table through supabase-js: each user adds and reads only their own texts, nobody
// edits or deletes a sent one, and the anonymous key reaches nothing.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";

let backend, alice, bob;

before(async () => {
  backend = await startTestBackend();
  alice = await signedInClient(backend);
  bob = await signedInClient(backend);
});
after(async () => {
  await backend?.stop();
});

describe("feedback", () => {
  test("a user's texts reach the table and stay theirs", async () => {
    const sent = await alice.client.from("feedback").insert({ text: "Dilekçe taslağı çok işime yaradı, [KISI_1] dosyasında.", app_version: "0.1.8" });
    assert.equal(sent.error, null, sent.error?.message);
    const own = await alice.client.from("feedback").select("user_id, text, app_version");
    assert.deepEqual(own.data, [{ user_id: alice.user.id, text: "Dilekçe taslağı çok işime yaradı, [KISI_1] dosyasında.", app_version: "0.1.8" }]);

    const seen = await bob.client.from("feedback").select("text");
    assert.deepEqual(seen.data, []);
    const anonymous = await makeClient(backend).from("feedback").select("text");
    assert.deepEqual(anonymous.data ?? [], []);
  });

  test("nobody writes in another's name, edits or deletes", async () => {
    const forged = await bob.client.from("feedback").insert({ user_id: alice.user.id, text: "sahte" });
    assert.equal(forged.error?.code, "42501");

    const edited = await alice.client.from("feedback").update({ text: "değişti" }).eq("user_id", alice.user.id).select();
    assert.ok(edited.error, "an update must be refused");
    const removed = await alice.client.from("feedback").delete().eq("user_id", alice.user.id).select();
    assert.ok(removed.error, "a delete must be refused");
    const still = await alice.client.from("feedback").select("text");
    assert.equal(still.data.length, 1);
  });

  test("an empty or overlong text is refused", async () => {
    for (const text of ["   ", "x".repeat(4001)]) {
      const r = await alice.client.from("feedback").insert({ text });
      assert.equal(r.error?.code, "23514", text.slice(0, 10));
    }
  });
});
