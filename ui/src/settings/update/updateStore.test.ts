// The update slot, postponing and the progress figure, with the check answered by a scripted
// sequence (the host's own check is tested against a real server in the host's tests).
import { describe, expect, it } from "vitest";
import type { AvailableUpdate } from "./updateStore";
import { cardAfterNotify, createUpdateStore, downloadPercent, postponedKey } from "./updateStore";

const record = (version: string) =>
  ({ rid: 1, currentVersion: "0.1.8", version, date: null, body: "", rawJson: {}, available: true }) as unknown as AvailableUpdate;

function harness(answers: (AvailableUpdate | null | Error)[]) {
  const stored = new Map<string, string>();
  const logs: string[] = [];
  const store = createUpdateStore({
    check: async () => {
      const next = answers.shift();
      if (next instanceof Error) throw next;
      return next ?? null;
    },
    session: { get: (k) => stored.get(k) ?? null, set: (k, v) => void stored.set(k, v), remove: (k) => void stored.delete(k) },
    log: (line) => logs.push(line),
  });
  // A card that follows the store the way the component does.
  let card = { state: "yok" as "yok" | "hazir" | "iniyor" | "hata", version: null as string | null };
  store.subscribe(() => (card = cardAfterNotify(card.state, card.version, store.current(), store.postponed())));
  return { store, stored, logs, card: () => card, setCard: (c: typeof card) => (card = c) };
}

describe("update slot and card", () => {
  it("a postponed version stays hidden until a manual check; a newer one shows at once", async () => {
    const h = harness([record("0.1.9"), record("0.1.9"), record("0.1.9"), record("0.2.0")]);
    expect(await h.store.check()).toBe("var");
    expect(h.card()).toEqual({ state: "hazir", version: "0.1.9" });

    h.store.postpone("0.1.9"); // "Sonra"
    h.setCard({ state: "yok", version: "0.1.9" });
    expect(h.stored.get(postponedKey)).toBe("0.1.9");
    await h.store.check();
    expect(h.card().state).toBe("yok");

    expect(await h.store.check({ manual: true })).toBe("var");
    expect(h.stored.has(postponedKey)).toBe(false);
    expect(h.card()).toEqual({ state: "hazir", version: "0.1.9" });

    h.store.postpone("0.1.9");
    h.setCard({ state: "yok", version: "0.1.9" });
    await h.store.check();
    expect(h.card()).toEqual({ state: "hazir", version: "0.2.0" });
  });

  it("reports none, failures leave the slot alone, and a download in progress is kept", async () => {
    const h = harness([null, record("0.1.9"), new Error("ağ yok"), record("0.2.0")]);
    expect(await h.store.check({ manual: true })).toBe("yok"); // the row says "Sürümünüz güncel."
    expect(h.store.current()).toBeNull();
    await h.store.check();
    expect(await h.store.check()).toBe("hata");
    expect(h.logs).toEqual(["[guncelleme] kontrol edilemedi"]);
    expect(h.store.current()?.version).toBe("0.1.9");
    h.setCard({ state: "iniyor", version: "0.1.9" });
    await h.store.check();
    expect(h.card()).toEqual({ state: "iniyor", version: "0.1.9" });
  });

  it("percent: unknown without a length, capped at 100 past it", () => {
    const cases: [number, number, number | null][] = [
      [500, 0, null],
      [0, 1000, 0],
      [333, 1000, 33],
      [335, 1000, 34],
      [1000, 1000, 100],
      [4096, 1000, 100],
    ];
    for (const [received, length, shown] of cases) expect(downloadPercent(received, length)).toBe(shown);
  });
});
