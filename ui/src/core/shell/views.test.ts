import { describe, expect, it } from "vitest";
import { initialMode, initialSavedSection, initialSidebarExpanded, initialView, railBadge, sidebarCount } from "./views";

describe("remembered interface state", () => {
  it.each([
    ["", "tevkil", "workspace"],
    ["", "admin", "workspace"],
    ["#admin", "calendar", "admin"],
    ["#uyap", null, "uyap"],
    ["#takvim", "help", "calendar"],
    ["", "caseFiles", "caseFiles"],
    ["", "siteRapor", "workspace"],
    ["", "nonsense", "workspace"],
    ["", null, "workspace"],
  ])("fragment %j with stored view %j opens %s", (fragment, stored, expected) => {
    expect(initialView(fragment, stored)).toBe(expected);
  });

  it("restores modes and saved sections only from their lists", () => {
    expect(initialMode("karsilastir")).toBe("sohbet");
    expect(initialMode("dilekce")).toBe("dilekce");
    expect(initialSavedSection("siteler")).toBe("kararlar");
    expect(initialSavedSection("taslaklar")).toBe("taslaklar");
  });

  it("starts collapsed on narrow screens whatever is stored", () => {
    expect(initialSidebarExpanded(true, "1")).toBe(false);
    expect(initialSidebarExpanded(false, null)).toBe(true);
    expect(initialSidebarExpanded(false, "0")).toBe(false);
  });

  it("caps counts", () => {
    expect([sidebarCount(99), sidebarCount(100), railBadge(9), railBadge(10)]).toEqual(["99", "99+", "9", "9+"]);
  });
});
