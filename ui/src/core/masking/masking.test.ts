// The masking map and sessions against the real WebAssembly engine and the real local backend
// (a throwaway cluster started here; the gateway must be built, as `./test` does).
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import WebSocket from "ws";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { loadEngine } from "../../engine";
import type { WireEvent } from "../../engine/conversation";
import type { Masker } from "../../engine/masking";
import { maskePaketi, ozelMaskePaketi } from "./index";
import { MaskeHaritasi } from "./mapStore";
import { maskePaketiKur } from "./maskingSession";
import { kullaniciOku, maskeAcik, type KayitliKullanici } from "./preference";

interface LocalBackend {
  url: string;
  anonKey: string;
  stop(): Promise<void>;
}

// Each case signs users up and talks to the backend several times; a loaded machine is slow at it.
vi.setConfig({ testTimeout: 30_000 });

let server: LocalBackend;
const logged: string[] = [];
const log = (message: string) => void logged.push(message);

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
  const launcher = fileURLToPath(new URL("../../../../backend/testing/local-backend.mjs", import.meta.url));
  const { startLocalBackend } = (await import(/* @vite-ignore */ launcher)) as {
    startLocalBackend(options: { env: Record<string, string> }): Promise<LocalBackend>;
  };
  server = await startLocalBackend({ env: { DORAVEK_AUTH_AUTOCONFIRM: "1" } });
}, 120_000);
afterAll(async () => {
  await server?.stop();
});

const storageKey = "sb-test-auth-token";

/**
 * One device: its own supabase-js client with its own session storage, and its own map. The
 * client's fetch can be made to fail like a dropped connection (the only stand-in here), and
 * counts its calls of the claim procedure.
 */
interface Device {
  client: SupabaseClient;
  map: MaskeHaritasi;
  claims: () => number;
  offline: (on: boolean) => void;
}

function device(): Device {
  const items = new Map<string, string>();
  let claims = 0;
  let offline = false;
  const client = createClient(server.url, server.anonKey, {
    auth: {
      storageKey,
      storage: { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v), removeItem: (k) => void items.delete(k) },
      persistSession: true,
      autoRefreshToken: false,
      detectSessionInUrl: false,
    },
    realtime: { transport: WebSocket as never },
    global: {
      fetch: (input, init) => {
        if (String(input instanceof Request ? input.url : input).includes("/rpc/pii_map_claim")) claims += 1;
        if (offline) return Promise.reject(new TypeError("fetch failed"));
        return fetch(input, init);
      },
    },
  });
  const kullanici = (): KayitliKullanici | undefined => {
    const stored = items.get(storageKey);
    return stored ? kullaniciOku(JSON.parse(stored)) : undefined;
  };
  return { client, map: new MaskeHaritasi({ backend: () => client, kullanici, log }), claims: () => claims, offline: (on) => void (offline = on) };
}

let accounts = 0;
async function signUp(d: Device): Promise<{ email: string; id: string }> {
  accounts += 1;
  const email = `maske.${process.pid}.${Date.now()}.${accounts}@ornek.com.tr`;
  const { data, error } = await d.client.auth.signUp({ email, password: "Sifre1234" });
  if (error) throw error;
  return { email, id: data.user!.id };
}
async function signIn(d: Device, email: string) {
  const { error } = await d.client.auth.signInWithPassword({ email, password: "Sifre1234" });
  if (error) throw error;
}
const nextTurn = () => new Promise((r) => setTimeout(r, 0));
const rows = async (d: Device) =>
  (await d.client.from("pii_map").select("placeholder, value_key").order("placeholder")).data?.map((r) => `${r.placeholder} ${r.value_key}`);

describe("the masking switch", () => {
  it.each([
    ["no stored session", undefined, true],
    ["no setting", { user: { id: "u", user_metadata: {} } }, true],
    ["switched on", { user: { id: "u", user_metadata: { pii_mask: true } } }, true],
    ["text off", { user: { id: "u", user_metadata: { pii_mask: "off" } } }, false],
    ["switched off on the settings screen", { user: { id: "u", user_metadata: { pii_mask: false } } }, false],
    ["a user record without id", { user: { user_metadata: { pii_mask: "off" } } }, true],
  ])("%s", (_name, stored, on) => {
    expect(maskeAcik(kullaniciOku(stored as never))).toBe(on);
  });
});

describe("a session with masking off", () => {
  it("passes texts, history and events unchanged without touching the engine", () => {
    const untouched = () => {
      throw new Error("engine used with masking off");
    };
    const paket = maskePaketiKur({ aktif: false, masker: untouched, akisAc: untouched, senkron: untouched });
    const text = "Müvekkil Ayşe Demir, T.C. kimlik no 12345678901, TR33 0006 1005 1978 6457 8413 26";
    expect([paket.gizle(text), paket.gizleSorgu(text), paket.gizleOpt(text), paket.geriCevir("[KISI_1]")]).toEqual([text, text, text, "[KISI_1]"]);
    expect(paket.gecmis([{ role: "user", text }])).toEqual([{ role: "user", text }]);
    expect(paket.derin({ a: ["[KISI_1]"] })).toEqual({ a: ["[KISI_1]"] });
    const seen: WireEvent[] = [];
    const handler = paket.sar((e) => void seen.push(e));
    handler({ type: "text", delta: "[MUV" });
    handler({ type: "done" });
    expect(seen).toEqual([{ type: "text", delta: "[MUV" }, { type: "done" }]);
    expect(paket.adet()).toBe(0);
    expect(paket.aktif).toBe(false);
  });
});

describe("a session with masking on", () => {
  it("masks, counts, restores streams and schedules one synchronisation per turn", async () => {
    const d = device();
    await signUp(d);
    const paket = () => maskePaketiKur({ aktif: true, masker: () => d.map.masker(), akisAc: () => d.map.akisAc(), senkron: () => void d.map.senkron() });
    const s = paket();
    expect(s.gizle("Davacı Ayşe Demir, kimlik no 12345678901")).toBe("Davacı [DAVACI_1], kimlik no [TCKN_1]");
    expect(s.gizleSorgu("2023/145 esas Ayşe Demir")).toBe("2023/145 esas [DAVACI_1]");
    expect(s.gizleOpt(null)).toBeUndefined();
    expect(s.gecmis([{ role: "user", text: "2023/145 esas", at: 1 }])).toEqual([{ role: "user", text: "[DOSYA_NO_1] esas", at: 1 }]);
    expect(s.adet()).toBe(4);
    expect(paket().adet()).toBe(0);
    // Four replacements in one turn: one claim, at the end of the turn.
    expect(d.claims()).toBe(0);
    await nextTurn();
    await vi.waitFor(async () => expect(await rows(d)).toHaveLength(3));
    expect(d.claims()).toBe(1);
    // The rows are written before the claim's answer is applied; a turn masked in between finds the
    // synchronisation still running and rightly leaves its entries for a later one.
    await vi.waitFor(() => expect(d.map.masker().bekleyenler()).toEqual([]));
    await nextTurn();
    s.gizle("Tanık Mehmet Öztürk");
    await nextTurn();
    await vi.waitFor(() => expect(d.claims()).toBe(2));

    const shown: WireEvent[] = [];
    const handler = s.sar((e) => void shown.push(e));
    for (const delta of ["Sayın [DAV", "ACI_1]'", "in dosyası "]) handler({ type: "text", delta });
    handler({ type: "note", items: ["[TCKN_1]"] });
    handler({ type: "text", delta: "ve [TCKN_" });
    handler({ type: "done", id: "[DOSYA_NO_1]" });
    expect(shown.map((e) => e.delta ?? "").join("")).toBe("Sayın Ayşe Demir'in dosyası ve [TCKN_");
    expect(shown.some((e) => String(e.delta ?? "").includes("[DAV"))).toBe(false);
    expect(shown.find((e) => e.type === "note")).toEqual({ type: "note", items: ["12345678901"] });
    expect(shown.at(-1)).toEqual({ type: "done", id: "2023/145" });
    // A stream that stops without done/error still hands on what it held.
    shown.length = 0;
    handler({ type: "text", delta: "Sanık [DAVACI_1" });
    handler.bosalt();
    expect(shown.map((e) => e.delta).join("")).toBe("Sanık [DAVACI_1");
    handler({ type: "text", delta: "[DAVACI_1] geldi" });
    expect(shown.at(-1)?.delta).toBe("Ayşe Demir geldi");
    expect(s.geriCevir("DAVACI_1'a")).toBe("Ayşe Demir'e");
    expect(s.derin([{ t: "[TCKN_1]" }])).toEqual([{ t: "12345678901" }]);
  });

  it("runs one synchronisation at a time and keeps failed entries for the next", async () => {
    const d = device();
    await signUp(d);
    await d.map.yukle();
    const masker = d.map.masker();
    masker.gizle("Davalı Kemal Sunal");
    d.offline(true);
    await d.map.senkron();
    expect(logged).toContain("[pii] eşleme senkronu başarısız");
    expect(masker.bekleyenler().map((e) => e.value_key)).toEqual(["KISI|kemal sunal"]);
    d.offline(false);

    const before = d.claims();
    await Promise.all([d.map.senkron(), d.map.senkron(), d.map.senkron()]);
    expect(d.claims() - before).toBe(1);
    expect(await rows(d)).toEqual(["[DAVALI_1] KISI|kemal sunal"]);
    masker.gizle("vergi no 1234567890");
    expect(masker.bekleyenler().map((e) => e.category)).toEqual(["VERGI_NO"]);
    await d.map.senkron();
    expect(await rows(d)).toEqual(["[DAVALI_1] KISI|kemal sunal", "[VERGI_NO_1] VERGI_NO|1234567890"]);
    expect(masker.bekleyenler()).toEqual([]);
  });

  it("loads the map once per user and starts afresh for another user", async () => {
    const d = device();
    const { email } = await signUp(d);
    await d.map.adlariAyarla({ muvekkil: "Zeynep Arslan", karsiTaraf: "Ka" });
    expect(await rows(d)).toEqual(["[MUVEKKIL_1] KISI|zeynep arslan"]);
    expect(await d.map.onizleme("Sayın Arslan'ın davası")).toBe("Sayın [MUVEKKIL_1]'ın davası");

    // A second device of the same user: one load however often it is asked for.
    const other = device();
    await signIn(other, email);
    let selects = 0;
    const from = other.client.from.bind(other.client);
    other.client.from = ((table: string) => (selects += 1, from(table))) as typeof other.client.from;
    await Promise.all([other.map.yukle(), other.map.yukle()]);
    await other.map.yukle();
    expect(selects).toBe(1);
    expect(other.map.masker().gizle("Zeynep ARSLAN geldi").text).toBe("[MUVEKKIL_1] geldi");
    expect(other.map.masker().gizle("Tanık: Murat Kaya").text).toBe("Tanık: [TANIK_1]");

    // Signed in as someone else: nothing of the first user's map is known.
    const before: Masker = other.map.masker();
    await signUp(other);
    expect(other.map.masker()).not.toBe(before);
    await other.map.yukle();
    expect(other.map.masker().geriCevir("[MUVEKKIL_1]")).toBe("[MUVEKKIL_1]");
    expect(other.map.masker().gizle("Zeynep Arslan").text).toBe("[KISI_1]");
  });
});

describe("the module's own sessions", () => {
  it("mask without a signed-in user, and style samples stay out of the shared map", async () => {
    // No stored session under Node: masking is on, nothing is loaded or claimed.
    const warn = vi.spyOn(console, "warn");
    const shared = maskePaketi();
    const sample = ozelMaskePaketi();
    expect(sample.gizle("Tanık: Murat Kaya")).toBe("Tanık: [TANIK_1]");
    expect(shared.gizle("Tanık: Elif Yıldız")).toBe("Tanık: [TANIK_1]");
    expect(shared.geriCevir("[TANIK_1]")).toBe("Elif Yıldız");
    expect(sample.geriCevir("[TANIK_1]")).toBe("Murat Kaya");
    const shown: WireEvent[] = [];
    const handler = sample.sar((e) => void shown.push(e));
    handler({ type: "text", delta: "[TANIK_1]" });
    sample.birak();
    handler({ type: "done" });
    expect(shown.map((e) => e.delta ?? e.type).join(" ")).toBe("Murat Kaya done");
    await nextTurn();
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("two devices of one user", () => {
  it("converge on one placeholder per value after claiming at the same time", async () => {
    const a = device();
    const { email } = await signUp(a);
    const b = device();
    await signIn(b, email);
    await Promise.all([a.map.yukle(), b.map.yukle()]);
    // Each numbers the same people and numbers in its own order, before either synchronises.
    const people = ["Tanık: Hasan Çelik", "Tanık: Elif Yıldız", "Tanık: Murat Kaya"];
    const ids = ["kimlik no 10000000146", "IBAN TR33 0006 1005 1978 6457 8413 26"];
    const textA = [...people, ...ids].join("\n");
    const textB = [...people].reverse().concat([...ids].reverse()).join("\n");
    a.map.masker().gizle(textA);
    b.map.masker().gizle(textB);
    await Promise.all([a.map.senkron(), b.map.senkron()]);

    const sample = `${textA}\n${textB}`;
    const maskedA = a.map.masker().gizle(sample).text;
    expect(b.map.masker().gizle(sample).text).toBe(maskedA);
    expect(maskedA).not.toMatch(/Çelik|Yıldız|Kaya|10000000146|TR33/);
    // A third device loading the map afterwards agrees, and restores both devices' texts.
    const c = device();
    await signIn(c, email);
    await c.map.yukle();
    expect(c.map.masker().gizle(sample).text).toBe(maskedA);
    expect(c.map.masker().geriCevir(maskedA)).toBe(sample);
    expect(new Set((await rows(a))!.map((r) => r.split(" ")[0])).size).toBe(5);
  });
});
