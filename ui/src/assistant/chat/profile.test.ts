import { describe, expect, it } from "vitest";
import { longTurkishDate } from "../answer/AnswerCards";
import { profileField } from "./profile";

describe("profile sent with a turn", () => {
  it.each([
    [{ role: "stajyer", focus: "  iş hukuku  " }, { role: "Stajyer avukat", focus: "iş hukuku" }],
    [{ role: "hakim" }, undefined],
    [{ role: "hakim", focus: "ceza" }, { focus: "ceza" }],
    [{ role: "vatandas", focus: "   " }, { role: "Hukukçu değilim" }],
    [{}, undefined],
    ["bozuk", undefined],
  ])("%j → %j", (stored, expected) => {
    expect(profileField(stored)).toEqual(expected);
  });

  it("cuts the focus to 160 characters", () => {
    expect(profileField({ focus: "ş".repeat(200) })?.focus).toHaveLength(160);
  });
});

describe("calendar entry date", () => {
  it.each([
    ["2026-01-05", "Pazartesi, 5 Ocak 2026"],
    ["2024-02-29", "Perşembe, 29 Şubat 2024"],
    ["2025-02-29", "2025-02-29"],
    ["yarın", "yarın"],
  ])("%s → %s", (iso, shown) => {
    expect(longTurkishDate(iso)).toBe(shown);
  });
});
