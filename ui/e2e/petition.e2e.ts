// The petition workspace end to end: the real host serving the built interface, headless Chromium
// and the local backend answering the drafting function from scripted fixtures (a model cannot run
// here), and without any fixture as a backend without a model answers.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const shots = `${repoRoot}/build/e2e`;
const stream = (chat: string, text: string) => ({ events: [{ data: { type: "chat", delta: chat } }, { data: { type: "text", delta: text } }, { data: { type: "done" } }], times: 1 });

describe("petition workspace", () => {
  let app: AppDriver;
  let page: Page;

  beforeAll(async () => {
    mkdirSync(shots, { recursive: true });
    app = await AppDriver.start();
    await app.browser.context.addInitScript(() => localStorage.setItem("doravek.geribildirim.gosterildi.v1", "1"));
    page = await app.open();
    await page.setViewportSize({ width: 1360, height: 900 });
    await app.signUpAndEnter(page, uniqueEmail("dilekce"));
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("says so without a model, drafts, revises and restores a version", async () => {
    await page.getByRole("tab", { name: "Dilekçe" }).click();
    await page.getByRole("heading", { name: "Hangi dilekçeyi hazırlayalım?" }).waitFor();
    await page.screenshot({ path: `${shots}/petition-landing.png` });
    const composer = page.getByRole("textbox", { name: "Mesaj" });
    await composer.fill("İşçi müvekkilim kıdem tazminatı alamadı.");
    await page.getByRole("button", { name: "Gönder" }).click();
    await page.getByRole("alert").getByText("Bu işlem bir dil modeli gerektiriyor; sunucuda dil modeli ayarlanmamış.").waitFor();

    await app.backend.registerFixture("morun-dilekce", stream("Dilekçenizi hazırladım.", "İSTANBUL 3. İŞ MAHKEMESİ'NE\n\nDAVACI : [DAVACI_ADI]\nKONU : Kıdem tazminatı talebidir.\n\nAÇIKLAMALAR\n1. Davacı işçi davalı işyerinde çalışmıştır.\n\nSaygılarımla arz ederim.\nAv. [AVUKAT_ADI]"));
    await composer.fill("Tekrar dene.");
    await page.getByRole("button", { name: "Gönder" }).click();
    const sheet = page.getByTestId("draft-sheet");
    await page.getByRole("heading", { name: "Dilekçe Taslağı · v1" }).waitFor();
    await expect(sheet.locator(".draft-court").innerText()).resolves.toBe("İSTANBUL 3. İŞ MAHKEMESİ'NE");
    await expect(sheet.locator(".draft-blank").first().getAttribute("title")).resolves.toBe("Doldurulması gereken alan: davaci adi");
    await page.getByText("Dilekçenizi hazırladım.").waitFor();
    await page.screenshot({ path: `${shots}/petition-draft.png` });

    await app.backend.registerFixture("morun-dilekce", stream("Güncelledim.", "İSTANBUL 3. İŞ MAHKEMESİ'NE\n\nDAVACI : [DAVACI_ADI]\nKONU : Kıdem ve ihbar tazminatı talebidir."));
    await composer.fill("İhbar tazminatını da ekle.");
    await page.getByRole("button", { name: "Gönder" }).click();
    await page.getByRole("heading", { name: "Dilekçe Taslağı · v2" }).waitFor();
    const calls = await app.backend.functionCalls("morun-dilekce");
    const revision = calls.at(-1)!.body as { currentDraft: string; history: { role: string }[] };
    expect(revision.currentDraft).toContain("[DAVACI_ADI]");
    // The failed first request left its question; its empty answer is not history.
    expect(revision.history.map((m) => m.role)).toEqual(["user", "user", "assistant"]);

    await page.getByRole("button", { name: "Sürümler" }).click();
    await page.getByRole("menuitem", { name: /Sürüm 1/ }).click();
    await page.getByRole("heading", { name: "Dilekçe Taslağı · v3" }).waitFor();
    await expect(sheet.innerText()).resolves.toContain("Kıdem tazminatı talebidir.");
    await page.getByRole("button", { name: "Sürümler" }).click();
    await page.getByRole("menuitem", { name: /Sürüm 2/ }).waitFor();
    await page.screenshot({ path: `${shots}/petition-versions.png` });
  }, 180_000);
});
