import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import {
  daysUntil,
  excuseInstruction,
  findConflicts,
  hearingOf,
  icsFeed,
  isHearing,
  istanbulToday,
  monthGrid,
  reminderFromRow,
  rowFromReminder,
} from "./calendar";
import { loadEngine } from "./index";

// The real WebAssembly build: Turkish labels, conflict groups and the feed cross the boundary as
// JSON and must arrive whole.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("calendar engine from the interface", () => {
  it("turns UYAP rows into hearings, groups the clash and writes the excuse instruction", () => {
    const rows = [
      { id: "a", kind: "durusma", source: "uyap", label: "DURUŞMA · Ankara 3. Asliye Hukuk Mahkemesi · 2024/512", due_date: "2026-03-02", due_time: "09:30:00" },
      { id: "b", kind: "hatirlatici", source: "app", label: "Duruşma · İzmir 2. İş Mahkemesi · 2025/7", due_date: "2026-03-02", due_time: "10:15" },
      { id: "c", kind: "sure", source: "uyap", label: "Duruşma · istinaf", due_date: "2026-03-02", due_time: "10:00" },
    ];
    const reminders = rows.map(reminderFromRow);
    const hearings = reminders.filter(isHearing).map(hearingOf);
    expect(hearings.map((h) => [h.id, h.mahkeme, h.esasNo, h.saat])).toEqual([
      ["a", "Ankara 3. Asliye Hukuk Mahkemesi", "2024/512", "09:30"],
      ["b", "İzmir 2. İş Mahkemesi", "2025/7", "10:15"],
    ]);
    const [group] = findConflicts(hearings);
    expect(group).toMatchObject({ gun: "2026-03-02", enKisaAraDk: 45 });
    expect(excuseInstruction(group.durusmalar[1], group)).toContain(
      "İzmir 2. İş Mahkemesi 2025/7 esas sayılı dosya için 02.03.2026 günü saat 10:15 duruşmasına mazeret dilekçesi hazırla. Mazeret: aynı gün saat 09:30 Ankara 3. Asliye Hukuk Mahkemesi 2024/512 esas sayılı dosya duruşmam var.",
    );
  });

  it("counts days on Istanbul's calendar, not the machine's", () => {
    // 22:30 UTC on 31 December is already 1 January in Istanbul.
    expect(istanbulToday(new Date(Date.UTC(2026, 11, 31, 22, 30)))).toBe("2027-01-01");
    expect(daysUntil("2027-01-01", "2026-12-31")).toBe(1);
    expect(daysUntil("bozuk", "2026-12-31")).toBeNull();
    expect(monthGrid(2026, 3)[6]).toEqual({ date: "2026-03-01", inMonth: true, recess: false });
  });

  it("round-trips a reminder and writes its feed", () => {
    const reminder = reminderFromRow({ id: "r1", kind: "sure", label: "İstinaf, son gün", due_date: "2026-12-31", source: "mcp", remind_days_before: 7 });
    expect(rowFromReminder(reminder)).toMatchObject({ kind: "sure", label: "İstinaf, son gün", source: "mcp", remind_days_before: 7 });
    const feed = icsFeed([reminder], Date.UTC(2026, 11, 15, 12));
    expect(feed).toContain("SUMMARY:İstinaf\\, son gün\r\n");
    expect(feed).toContain("DTSTAMP:20261215T120000Z\r\n");
    expect(feed).toContain("TRIGGER:-P7D\r\n");
  });
});
