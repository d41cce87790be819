// The reference-data store with the real WebAssembly engine and the real local backend over HTTP.
// Local storage is an in-memory stand-in: Node has no browser storage.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import WebSocket from "ws";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { deadlineFor, findDeadlineRule, holidayCoveredYear } from "../../engine/deadlines";
import { loadEngine } from "../../engine/index";
import { type LegalSnapshot, builtinLegalData, toLegalDataCache } from "../../engine/legalData";
import {
  type TableReader,
  legalData,
  legalDataCacheKey,
  loadLegalData,
  refreshLegalData,
  subscribeLegalData,
} from "./store";

interface LocalBackend {
  url: string;
  anonKey: string;
  serviceKey: string;
  stop(): Promise<void>;
}

class MemoryStorage {
  items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, String(value));
  removeItem = (key: string) => void this.items.delete(key);
}
const storage = new MemoryStorage();
Object.defineProperty(globalThis, "localStorage", { value: storage, configurable: true });

const day = 86_400_000;
let backend: LocalBackend;
let user: SupabaseClient;
let service: SupabaseClient;

const client = (key: string) =>
  createClient(backend.url, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
  });

/** Reads through the signed-in user's client, counting reads and failing the tables named. */
function readerOver(db: SupabaseClient, failing: string[] = []) {
  const reads: string[] = [];
  const read: TableReader = async (table, columns) => {
    reads.push(table);
    if (failing.includes(table)) return null;
    const { data, error } = await db.from(table).select(columns);
    return error ? null : (data as unknown[]);
  };
  return { read, reads };
}

const withoutRefreshStamp = ({ source: _s, fetchedAt: _f, ...rest }: LegalSnapshot) => rest;

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
  const launcher = fileURLToPath(new URL("../../../../backend/testing/local-backend.mjs", import.meta.url));
  const { startLocalBackend } = (await import(launcher)) as { startLocalBackend(): Promise<LocalBackend> };
  backend = await startLocalBackend();
  service = client(backend.serviceKey);
  const email = `veri.${Date.now()}@ornek-buro.com.tr`;
  const created = await service.auth.admin.createUser({ email, password: "Sifre1234", email_confirm: true });
  if (created.error) throw created.error;
  user = client(backend.anonKey);
  const signIn = await user.auth.signInWithPassword({ email, password: "Sifre1234" });
  if (signIn.error) throw signIn.error;
}, 120_000);

afterAll(async () => {
  await backend?.stop();
});

beforeEach(() => {
  storage.items.clear();
  loadLegalData();
});

describe("the seeded backend tables", () => {
  it("give the same snapshot as the built-in data", async () => {
    const now = Date.UTC(2026, 11, 15, 9);
    await refreshLegalData(readerOver(user).read, () => now);
    const fromServer = legalData();
    expect(fromServer.source).toBe("server");
    expect(fromServer.fetchedAt).toBe(now);
    expect(withoutRefreshStamp(fromServer)).toEqual(withoutRefreshStamp(builtinLegalData()));
  });

  it("are read by signed-in users only and written by nobody through the API", async () => {
    const anonymous = await client(backend.anonKey).from("legal_holidays").select("date");
    expect(anonymous.data ?? []).toEqual([]);
    const insert = await user.from("legal_fee_rates").insert({ year: 2027, key: "karar_orani", value: 1 });
    expect(insert.error).not.toBeNull();
    const update = await user.from("legal_holidays").update({ half: true }).eq("date", "2026-10-29").select();
    expect(update.data ?? []).toEqual([]);
    const after = await user.from("legal_holidays").select("half").eq("date", "2026-10-29");
    expect(after.data).toEqual([{ half: false }]);
  });
});

describe("the reference-data store", () => {
  it("starts from a parseable cache, drops the retired key and ignores a broken cache", () => {
    const cached = { ...builtinLegalData(), fetchedAt: 1234 };
    cached.holidays = { "2028-01-03": { name: "Deneme tatili", half: false } };
    storage.setItem("morun.legal_data.v1", "{}");
    storage.setItem(legalDataCacheKey, JSON.stringify(toLegalDataCache(cached)));
    const loaded = loadLegalData();
    expect(storage.getItem("morun.legal_data.v1")).toBeNull();
    expect(loaded.source).toBe("cache");
    expect(loaded.fetchedAt).toBe(1234);
    expect(holidayCoveredYear()).toBe(2028);

    for (const broken of ["{", JSON.stringify({ holidays: "yok" })]) {
      storage.setItem(legalDataCacheKey, broken);
      expect(loadLegalData().source).toBe("bundled");
    }
  });

  it("refreshes, pushes the holidays into the deadlines, writes the cache and tells the listeners", async () => {
    const extra = { date: "2027-12-31", name: "Deneme tatili", half: false };
    expect((await service.from("legal_holidays").insert(extra)).error).toBeNull();
    try {
      const seen: LegalSnapshot[] = [];
      const off = subscribeLegalData((s) => seen.push(s));
      const now = Date.UTC(2026, 11, 15, 9);
      await refreshLegalData(readerOver(user).read, () => now);
      off();
      expect(seen).toHaveLength(1);
      expect(seen[0]).toBe(legalData());
      expect(seen[0].holidays["2027-12-31"]).toEqual({ name: "Deneme tatili", half: false });
      // 17.12.2027 + 2 weeks = Friday 31.12.2027, now a holiday: the last day moves to Monday.
      expect(deadlineFor(findDeadlineRule("hmk-cevap")!, "2027-12-17")?.endDate).toBe("2028-01-03");
      const cache = JSON.parse(storage.getItem(legalDataCacheKey)!);
      expect(cache.fetchedAt).toBe(now);
      expect(cache.holidays).toContainEqual(extra);
      expect(loadLegalData().holidays["2027-12-31"]).toEqual({ name: "Deneme tatili", half: false });
    } finally {
      await service.from("legal_holidays").delete().eq("date", extra.date);
    }
  });

  it("does nothing within 24 hours of the last refresh, and refreshes after", async () => {
    const fetchedAt = Date.UTC(2026, 11, 15, 9);
    storage.setItem(legalDataCacheKey, JSON.stringify(toLegalDataCache({ ...builtinLegalData(), fetchedAt })));
    loadLegalData();
    const { read, reads } = readerOver(user);
    await refreshLegalData(read, () => fetchedAt + day - 1);
    expect(reads).toEqual([]);
    expect(legalData().source).toBe("cache");
    await refreshLegalData(read, () => fetchedAt + day);
    expect(reads).toHaveLength(6);
    expect(legalData().source).toBe("server");
  });

  it("keeps the current snapshot when holidays, fees or the tariff cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    try {
      for (const failing of ["legal_holidays", "legal_fee_rates", "legal_aaut_tariff"]) {
        const before = loadLegalData();
        const listener = vi.fn();
        const off = subscribeLegalData(listener);
        await refreshLegalData(readerOver(user, [failing]).read, () => Date.UTC(2026, 11, 15));
        off();
        expect(legalData()).toBe(before);
        expect(listener).not.toHaveBeenCalled();
        expect(storage.getItem(legalDataCacheKey)).toBeNull();
        expect(warn).toHaveBeenLastCalledWith("[legal-data] fetch error");
      }
      // A reader that throws is logged and leaves the snapshot too.
      const before = legalData();
      await refreshLegalData(() => Promise.reject(new Error("ağ yok")), () => Date.UTC(2026, 11, 15));
      expect(legalData()).toBe(before);
    } finally {
      warn.mockRestore();
    }
  });

  it("takes the other tables' built-in rows when only they fail, and marks the data unverified", async () => {
    await refreshLegalData(readerOver(user, ["legal_interest_rates", "legal_labor_constants"]).read, () => 5);
    const s = legalData();
    expect(s.source).toBe("server");
    expect(s.interestRates).toEqual(builtinLegalData().interestRates);
    expect(s.unverified.labor).toBe(true);
    expect(s.verifiedAt.interest).toBeNull();
  });
});
