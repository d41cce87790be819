import { describe, expect, it } from "vitest";
import { relativeTime } from "./relativeTime";

const now = new Date("2026-12-15T12:00:00Z"); // 15:00 in Istanbul

describe("relativeTime", () => {
  it.each([
    ["2026-12-15T11:59:30Z", "Az önce"],
    ["2026-12-15T11:15:00Z", "45 dk önce"],
    ["2026-12-14T21:30:00Z", "Bugün"], // 00:30 on the 15th in Istanbul
    ["2026-12-14T20:30:00Z", "Dün"], // 23:30 on the 14th in Istanbul
    ["2026-12-10T09:00:00Z", "5 gün önce"],
    ["2026-12-01T09:00:00Z", "1 Ara"],
  ])("%s → %s", (then, expected) => {
    expect(relativeTime(new Date(then), now)).toBe(expected);
  });
});
