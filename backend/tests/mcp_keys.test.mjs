// Connector keys through supabase-js: one key per account even when two inserts race, no key for a
// suspended or anonymous account, each user sees only their own keys and connected assistants, and
// the MCP server's key check accepts the key whose digest the screen stored, until it is deleted.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { makeClient, signedInClient, startTestBackend } from "./helpers.mjs";

let backend, service, alice, bob;

before(async () => {
  backend = await startTestBackend();
  service = makeClient(backend, { key: backend.serviceKey });
  alice = await signedInClient(backend);
  bob = await signedInClient(backend);
});
after(async () => {
  await backend?.stop();
});

const columns = "id, label, key_prefix, created_at, last_used_at, revoked_at, used_day, used_today, last_client, last_client_version, last_connected_at";

// A key as the screen makes it: prefix and 40 hex digits; only its digest and display prefix go out.
function newKey() {
  const key = "dora_" + randomBytes(20).toString("hex");
  return { key, row: { key_hash: createHash("sha256").update(key).digest("hex"), key_prefix: key.slice(0, 12) + "…", label: null } };
}

async function createKey(who) {
  const made = newKey();
  const { data, error } = await who.client.from("mcp_keys").insert({ user_id: who.user.id, ...made.row }).select(columns).single();
  return { ...made, data, error };
}

const check = (key, client_name = null, client_version = null) =>
  service.rpc("mcp_key_check", { p_key: key, p_client_name: client_name, p_client_version: client_version });

describe("connector keys", () => {
  test("one key per account: a second key and two racing inserts name mcp_key_limit", async () => {
    const first = await createKey(alice);
    assert.equal(first.error, null, first.error?.message);
    assert.equal(first.data.key_prefix, first.key.slice(0, 12) + "…");
    const second = await createKey(alice);
    assert.match(second.error?.message ?? "", /mcp_key_limit/);

    const racing = await Promise.all([createKey(bob), createKey(bob)]);
    assert.equal(racing.filter((r) => r.error === null).length, 1);
    assert.match(racing.find((r) => r.error)?.error.message ?? "", /mcp_key_limit/);
    assert.equal((await bob.client.from("mcp_keys").select("id")).data.length, 1);
  });

  test("refused by the row-level check: suspended, anonymous, in another's name; keys are never edited", async () => {
    const carol = await signedInClient(backend);
    const suspended = await service.from("mcp_suspensions").insert({ user_id: carol.user.id, reason: "kötüye kullanım" });
    assert.equal(suspended.error, null, suspended.error?.message);
    const refusedSuspended = await createKey(carol);
    assert.match(refusedSuspended.error?.message ?? "", /row-level security/i);

    const guest = makeClient(backend);
    const { data: anon, error: anonError } = await guest.auth.signInAnonymously();
    assert.equal(anonError, null, anonError?.message);
    const refusedAnon = await guest.from("mcp_keys").insert({ user_id: anon.user.id, ...newKey().row });
    assert.match(refusedAnon.error?.message ?? "", /row-level security/i);

    const forged = await bob.client.from("mcp_keys").insert({ user_id: alice.user.id, ...newKey().row });
    assert.match(forged.error?.message ?? "", /row-level security/i);

    const [own] = (await alice.client.from("mcp_keys").select("id")).data;
    const edited = await alice.client.from("mcp_keys").update({ revoked_at: null, label: "x" }).eq("id", own.id).select();
    assert.ok(edited.error, "an update must be refused");
  });

  test("the check accepts the shown key, records the use, and B never sees A's keys or clients", async () => {
    const dave = await signedInClient(backend);
    const erin = await signedInClient(backend);
    const made = await createKey(dave);
    assert.equal(made.error, null, made.error?.message);

    const before = new Date().toISOString().slice(0, 10);
    const first = await check(made.key, "Claude-Code", "1.2.0");
    assert.equal(first.error, null, first.error?.message);
    assert.deepEqual(first.data, { user_id: dave.user.id, key_id: made.data.id });
    await check(made.key, "Claude-Code", "1.2.1");
    await check(made.key, "cursor", null);
    const after = new Date().toISOString().slice(0, 10);

    const { data: keys } = await dave.client.from("mcp_keys").select(columns);
    assert.equal(keys.length, 1);
    assert.ok([before, after].includes(keys[0].used_day), keys[0].used_day);
    assert.equal(keys[0].used_today, 3);
    assert.equal(keys[0].last_client, "cursor");
    assert.ok(keys[0].last_used_at && keys[0].last_connected_at);

    const { data: clients } = await dave.client
      .from("mcp_clients")
      .select("key_id, client_name, client_version, first_seen_at, last_seen_at")
      .order("last_seen_at", { ascending: false });
    assert.deepEqual(
      clients.map((c) => [c.key_id, c.client_name, c.client_version]),
      [
        [made.data.id, "cursor", null],
        [made.data.id, "Claude-Code", "1.2.1"],
      ],
    );

    assert.deepEqual((await erin.client.from("mcp_keys").select("id")).data, []);
    assert.deepEqual((await erin.client.from("mcp_clients").select("key_id")).data, []);
    const stolen = await erin.client.from("mcp_keys").delete().eq("id", made.data.id).select();
    assert.deepEqual(stolen.data ?? [], []);
    assert.equal((await dave.client.from("mcp_keys").select("id")).data.length, 1);
    const guessed = await erin.client.rpc("mcp_key_check", { p_key: made.key });
    assert.ok(guessed.error, "only the MCP server (service role) checks keys");
  });

  test("a deleted key is refused at once and its clients go with it; an unknown key is refused", async () => {
    const frank = await signedInClient(backend);
    const made = await createKey(frank);
    assert.equal((await check(made.key, "claude-ai")).error, null);

    const removed = await frank.client.from("mcp_keys").delete().eq("id", made.data.id);
    assert.equal(removed.error, null, removed.error?.message);
    const refused = await check(made.key, "claude-ai");
    assert.ok(refused.error, "a deleted key must be refused");
    assert.equal((await service.from("mcp_clients").select("id").eq("key_id", made.data.id)).data.length, 0);

    assert.ok((await check(newKey().key)).error, "an unknown key must be refused");
    assert.ok((await check(made.key.toUpperCase())).error, "the digest is of the exact key");

    const again = await createKey(frank);
    assert.equal(again.error, null, "deleting the key frees the account's one place");
    await service.from("mcp_keys").update({ revoked_at: new Date().toISOString() }).eq("id", again.data.id);
    assert.ok((await check(again.key)).error, "a revoked key must be refused");
  });
});
