import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine";
import { specialDay } from "../../engine/specialDay";
import { istanbulToday } from "../istanbulDay";
import { bannerDay, parseIsoDay } from "./specialDayChoice";

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
});

describe("special-day banner", () => {
  it("takes ozelgun only when it is a real date", () => {
    expect(bannerDay("?ozelgun=2027-03-09").iso).toBe("2027-03-09");
    expect(parseIsoDay("2027-02-30")).toBeNull();
    expect(parseIsoDay("2027-3-9")).toBeNull();
    // 21:30 UTC on 31 December is already New Year's Day in Istanbul (UTC+3).
    expect(istanbulToday(new Date("2026-12-31T21:30:00Z")).iso).toBe("2027-01-01");
  });

  it("shows the Ramazan text for ozelgun=2027-03-09 through the engine", () => {
    const day = bannerDay("?ozelgun=2027-03-09");
    expect(specialDay(day.year, day.month, day.day)).toEqual({
      id: "ramazan-bayrami",
      kind: "celebration",
      text: "Ramazan Bayramınız mübarek olsun.",
    });
    expect(specialDay(2026, 12, 15)).toBeNull();
  });
});
