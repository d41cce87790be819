import { describe, expect, it } from "vitest";
import { longTrDate, previousDay, todayIstanbul, trDate, yearsBefore } from "./dates";

describe("calculator dates", () => {
  it("shows days as DD.MM.YYYY and moves across month, year and leap-day edges", () => {
    const cases: [string, string, string, string][] = [
      // iso, shown, day before, five years before
      ["2024-05-01", "01.05.2024", "2024-04-30", "2019-05-01"],
      ["2024-03-01", "01.03.2024", "2024-02-29", "2019-03-01"],
      ["2024-02-29", "29.02.2024", "2024-02-28", "2019-02-28"],
      ["2026-01-01", "01.01.2026", "2025-12-31", "2021-01-01"],
    ];
    for (const [iso, shown, before, fiveYears] of cases) {
      expect([trDate(iso), previousDay(iso), yearsBefore(iso, 5)]).toEqual([shown, before, fiveYears]);
    }
    expect(trDate("")).toBe("");
  });

  it("takes today in Istanbul, not in UTC, and writes long Turkish dates", () => {
    expect(todayIstanbul(new Date("2026-12-31T22:30:00Z"))).toBe("2027-01-01");
    expect(longTrDate("2024-07-01")).toBe("1 Temmuz 2024 Pazartesi");
  });
});
