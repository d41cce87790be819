// The masking map through supabase-js: each user sees only their own rows, and claims of one value
// made by two devices at once end with one placeholder for both.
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

const entry = (category, n, value, valueKey = `${category}|${value.toLowerCase()}`) => ({
  category,
  value,
  value_key: valueKey,
  placeholder: `[${category}_${n}]`,
});

async function secondDevice(user) {
  const client = makeClient(backend);
  const { error } = await client.auth.signInWithPassword({ email: user.email, password: user.password });
  assert.equal(error, null);
  return client;
}

describe("pii_map_claim", () => {
  test("the first claim of a key wins; a taken placeholder gives the next free number", async () => {
    const claim = (entries) => alice.client.rpc("pii_map_claim", { p_user: alice.user.id, p_entries: entries });
    const first = await claim([entry("KISI", 1, "Ali Veli"), entry("IBAN", 1, "TR00")]);
    assert.equal(first.error, null, first.error?.message);
    assert.deepEqual(first.data, [
      { value_key: "KISI|ali veli", placeholder: "[KISI_1]" },
      { value_key: "IBAN|tr00", placeholder: "[IBAN_1]" },
    ]);
    // Another device numbered a different person 1 and Ali Veli 3.
    const second = await claim([entry("KISI", 1, "Ayşe Kaya", "KISI|ayse kaya"), entry("MUVEKKIL", 3, "Ali Veli", "KISI|ali veli")]);
    assert.deepEqual(second.data, [
      { value_key: "KISI|ayse kaya", placeholder: "[KISI_2]" },
      { value_key: "KISI|ali veli", placeholder: "[KISI_1]" },
    ]);
    // A claim whose placeholder does not belong to its category is numbered by the backend.
    const odd = await claim([{ ...entry("TCKN", 7, "10000000146"), placeholder: "[IBAN_9]" }, { value_key: "x" }, 5]);
    assert.deepEqual(odd.data, [{ value_key: "TCKN|10000000146", placeholder: "[TCKN_1]" }]);

    const rows = await alice.client.from("pii_map").select("placeholder, category, n, value, value_key").order("placeholder");
    assert.deepEqual(
      rows.data.map((r) => `${r.placeholder} ${r.category} ${r.n} ${r.value}`),
      ["[IBAN_1] IBAN 1 TR00", "[KISI_1] KISI 1 Ali Veli", "[KISI_2] KISI 2 Ayşe Kaya", "[TCKN_1] TCKN 1 10000000146"],
    );
  });

  test("rows stay with their owner", async () => {
    const foreign = await bob.client.rpc("pii_map_claim", { p_user: alice.user.id, p_entries: [entry("KISI", 5, "Can Er")] });
    assert.equal(foreign.error?.code, "42501");
    const anonymous = await makeClient(backend).rpc("pii_map_claim", { p_user: alice.user.id, p_entries: [] });
    assert.ok(anonymous.error);
    const seen = await bob.client.from("pii_map").select("value_key");
    assert.deepEqual(seen.data, []);
    const planted = await bob.client.from("pii_map").insert({ user_id: alice.user.id, ...entry("KISI", 9, "Can Er"), n: 9 });
    assert.ok(planted.error);
    const own = await alice.client.from("pii_map").select("value_key").eq("value_key", "KISI|can er");
    assert.deepEqual(own.data, []);
  });

  test("two devices claiming the same values at once converge", async () => {
    const user = await signedInClient(backend);
    const devices = [user.client, await secondDevice(user)];
    // Each device numbered the same twenty values in its own order.
    const values = Array.from({ length: 20 }, (_, i) => `Kişi ${String.fromCharCode(65 + i)}`);
    const claims = devices.map((client, d) => {
      const order = d === 0 ? values : [...values].reverse();
      const entries = order.map((v, i) => entry("KISI", i + 1, v, `KISI|${v}`));
      return Promise.all(
        [0, 5, 10, 15].map((start) =>
          client.rpc("pii_map_claim", { p_user: user.user.id, p_entries: entries.slice(start, start + 5) }),
        ),
      );
    });
    const answers = (await Promise.all(claims)).map((batches) => {
      const map = new Map();
      for (const { data, error } of batches) {
        assert.equal(error, null, error?.message);
        for (const row of data) map.set(row.value_key, row.placeholder);
      }
      return map;
    });
    assert.equal(answers[0].size, 20);
    assert.deepEqual([...answers[1]].sort(), [...answers[0]].sort());
    const placeholders = new Set(answers[0].values());
    assert.equal(placeholders.size, 20, "no placeholder stands for two values");
  });
});
