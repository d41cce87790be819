import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import {
  type DeadlineRule,
  computeDeadlines,
  deadlineFor,
  deadlineRules,
  deadlineWithRecessQuestion,
  findDeadlineRule,
  holidayCoveredYear,
  recessQuestion,
  scanRuleList,
  setDeadlineHolidays,
  suggestRulesForAnswer,
  termText,
  textHash,
  worthScanning,
} from "./deadlines";
import { loadEngine } from "./index";
import {
  aautYear,
  builtinLegalData,
  feeYear,
  isEstimated,
  legalDataFromCache,
  legalDataFromTables,
  legalDataRefreshDue,
  severanceCeilingAt,
  toLegalDataCache,
} from "./legalData";

// The real WebAssembly build, loaded from Node: rules, results and snapshots cross the boundary as
// JSON and must arrive with every field and Turkish letter intact.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

// The holiday calendar is module-wide; every test leaves the shipped one behind.
afterEach(() => {
  setDeadlineHolidays(builtinLegalData().holidays);
});

const rule = (id: string) => {
  const found = findDeadlineRule(id);
  if (!found) throw new Error(id);
  return found;
};

// The key as the scan cache computes it on the JavaScript side.
function jsHash(text: string): string {
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = ((h << 5) + h + text.charCodeAt(i)) | 0;
  return `${(h >>> 0).toString(36)}:${text.length}`;
}

describe("deadlines through the WebAssembly engine", () => {
  it("ships the rule table with its exact ids", () => {
    const ids = deadlineRules().map((r) => r.id);
    expect(ids).toHaveLength(44);
    expect(ids).toContain("hmk-yargılamanın-yenilenmesi");
    expect(ids).toContain("iik-ilamlı-icra-odeme");
    expect(rule("aym-bireysel-basvuru").tatilOtelemesi).toBe(false);
    expect(rule("hmk-cevap")).not.toHaveProperty("tatilOtelemesi");
    expect(scanRuleList()[0]).toEqual({
      id: "hmk-cevap",
      name: "Cevap dilekçesi süresi",
      category: "HMK",
      legalRef: "HMK m.127",
      startEvent: "Dava dilekçesinin tebliğinden",
    });
  });

  it("computes the recess example with and without the flag", () => {
    const plain = deadlineFor(rule("hmk-cevap"), "2026-07-11");
    expect(plain).toMatchObject({ hamSonGun: "2026-07-25", endDate: "2026-07-27", otelendi: true, mode: "takvim" });
    expect(plain?.notlar[1]).toContain("07.09.2026 tarihine uzar");
    const flagged = deadlineFor(rule("hmk-cevap"), new Date(2026, 6, 11, 15, 30), { skipAdliTatil: true });
    expect(flagged).toMatchObject({ endDate: "2026-09-07", adliTatilUzatmasi: true, adliTatileTabi: true });
    expect(flagged?.rolledNote).toBe(flagged?.notlar.join(" "));
    expect(deadlineFor(rule("hmk-islah"), "2026-07-11")).toBeNull();
    // Broken input gives no result and leaves the module working.
    expect(deadlineFor({ ...rule("hmk-cevap"), unit: "yil" } as unknown as DeadlineRule, "2026-07-11")).toBeNull();
    expect(deadlineFor(rule("hmk-cevap"), "2026-02-30")).toBeNull();
    expect(deadlineWithRecessQuestion("hmk-cevap", "2026-07-11", false)).toMatchObject({
      gun: "2026-07-27",
      adliTatilSorusu: true,
    });
    expect(recessQuestion(rule("cmk-temyiz"))).toEqual({
      soru: "Dosya adli tatile tabi (tutuklu veya ivedi iş değil)",
      dayanak: "CMK m.331/4",
      sure: "üç gün",
    });
    expect(termText("hmk-cevap")).toBe("tebliğden itibaren 2 hafta (HMK m.127)");
  });

  it("lists due dates counted from today", () => {
    const [cevap, islah] = computeDeadlines([rule("hmk-cevap"), rule("hmk-islah")], "2026-03-03", new Date(2026, 2, 10));
    expect(cevap).toMatchObject({ dueDate: "2026-03-17", daysLeft: 7 });
    expect(islah).toMatchObject({ dueDate: null, daysLeft: null });
    expect(computeDeadlines([rule("hmk-cevap")], null)[0].dueDate).toBeNull();
  });

  it("uses the holidays it is given", () => {
    const start = "2027-06-15"; // 12 months: Thursday 15 June 2028
    const note = "2028 yılı için resmî tatil verisi yok";
    expect(deadlineFor(rule("iik-haciz-isteme"), start)?.rolledNote).toContain(note);
    expect(setDeadlineHolidays([{ date: "2028-06-15", name: "Deneme günü", half: false }])).toBe(true);
    expect(holidayCoveredYear()).toBe(2028);
    const moved = deadlineFor(rule("iik-haciz-isteme"), start);
    expect(moved?.endDate).toBe("2028-06-16");
    expect(moved?.rolledNote).toContain("resmî tatil: Deneme günü");
    expect(moved?.rolledNote).not.toContain(note);
  });

  it("hashes texts exactly as JavaScript counts them", () => {
    for (const text of ["", "Tebliğ tarihi: 11.07.2026", "İİK m.68 😀 ışık", "x".repeat(5000)]) {
      expect(textHash(text)).toBe(jsHash(text));
    }
    expect(worthScanning({ text: ` ${"a".repeat(199)} ` })).toBe(false);
    expect(worthScanning({ text: "😀".repeat(100) })).toBe(true);
  });

  it("suggests rules named in an answer", () => {
    const ids = suggestRulesForAnswer(
      "Cevap dilekçesi süresi HMK m.127 uyarınca iki haftadır; süre tebliğden başlar.",
      "HMK’nın 345. maddesi",
    ).map((r) => r.id);
    expect(ids).toEqual(["hmk-cevap", "hmk-istinaf"]);
  });
});

describe("legal reference data through the WebAssembly engine", () => {
  it("starts from the built-in data and picks years", () => {
    const data = builtinLegalData();
    expect(data.source).toBe("bundled");
    expect(data.holidays["2026-10-28"]).toEqual({ name: "Cumhuriyet Bayramı arefesi", half: true });
    expect(data.feeRates["2026"].karar_orani).toBe(0.06831);
    expect(feeYear(data, 2025)).toBe(2026);
    expect(aautYear(data, 2027)).toBe(2026);
    expect(isEstimated(data.interestRates, "yasal")).toBe(false);
    expect(severanceCeilingAt(data.laborConstants["2026"], "2025-08-01")).toEqual({
      value: 53919.68,
      period: { from: "2025-07-01", value: 53919.68 },
    });
    expect(legalDataRefreshDue(data, 0)).toBe(true);
  });

  it("builds from backend rows and survives the cache", () => {
    const now = Date.UTC(2027, 0, 10);
    const server = legalDataFromTables(
      {
        legal_holidays: [{ date: "2027-01-01", name: "Yılbaşı", half: false }],
        legal_fee_rates: [{ year: 2027, key: "karar_orani", value: "0.07", source: "tahmin", verified_at: null }],
        legal_aaut_tariff: [{ year: 2027, step_order: 1, upper_limit: null, percentage: 1, source: "AAÜT", verified_at: "2027-01-02" }],
        legal_interest_rates: null,
      },
      now,
    );
    expect(server).not.toBeNull();
    if (!server) return;
    expect(server).toMatchObject({ source: "server", fetchedAt: now, unverified: { fees: true, aaut: false, labor: true } });
    expect(server.verifiedAt.aaut).toBe("2027-01-02");
    expect(legalDataRefreshDue(server, now + 3_600_000)).toBe(false);
    expect(legalDataFromTables({ legal_holidays: [], legal_fee_rates: null, legal_aaut_tariff: [] }, now)).toBeNull();

    const cached = legalDataFromCache(JSON.stringify(toLegalDataCache(server)));
    expect(cached).toEqual({ ...server, source: "cache" });
    expect(legalDataFromCache("{bozuk")).toBeNull();
  });
});
