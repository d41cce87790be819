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
    // A stand-in for the UYAP browser extension (it cannot be installed here): it marks the page with
    // its version and answers the hand-off the way the extension does.
    await app.browser.context.addInitScript(() => {
      // At document start there may be no root element yet.
      const mark = () => document.documentElement?.setAttribute("data-doravek-uzanti", "1.7.0");
      mark();
      document.addEventListener("DOMContentLoaded", mark);
      window.addEventListener("message", (event) => {
        const m = event.data as { source?: string; type?: string; evrak?: { id: string; ad: string; udfB64: string } };
        if (m?.source !== "doravekai-app" || m.type !== "uyap-gonderilecek" || !m.evrak) return;
        (window as unknown as { alinan: unknown }).alinan = m.evrak;
        window.postMessage({ source: "doravekai-uzanti", type: "uyap-gonderilecek-alindi", id: m.evrak.id, ok: true, uyapSekmesi: true }, location.origin);
      });
    });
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
    await page.getByRole("button", { name: "Gönder", exact: true }).click();
    await page.getByRole("alert").getByText("Bu işlem bir dil modeli gerektiriyor; sunucuda dil modeli ayarlanmamış.").waitFor();

    await app.backend.registerFixture("morun-dilekce", stream("Dilekçenizi hazırladım.", "İSTANBUL 3. İŞ MAHKEMESİ'NE\n\nDAVACI : [DAVACI_ADI]\nKONU : Kıdem tazminatı talebidir.\n\nAÇIKLAMALAR\n1. Davacı işçi davalı işyerinde çalışmıştır.\n\nSaygılarımla arz ederim.\nAv. [AVUKAT_ADI]"));
    await composer.fill("Tekrar dene.");
    await page.getByRole("button", { name: "Gönder", exact: true }).click();
    const sheet = page.getByTestId("draft-sheet");
    await page.getByRole("heading", { name: "Dilekçe Taslağı · v1" }).waitFor();
    await expect(sheet.locator(".draft-court").innerText()).resolves.toBe("İSTANBUL 3. İŞ MAHKEMESİ'NE");
    await expect(sheet.locator(".draft-blank").first().getAttribute("title")).resolves.toBe("Doldurulması gereken alan: davaci adi");
    await page.getByText("Dilekçenizi hazırladım.").waitFor();
    await page.screenshot({ path: `${shots}/petition-draft.png` });

    await app.backend.registerFixture("morun-dilekce", stream("Güncelledim.", "İSTANBUL 3. İŞ MAHKEMESİ'NE\n\nDAVACI : [DAVACI_ADI]\nKONU : Kıdem ve ihbar tazminatı talebidir."));
    await composer.fill("İhbar tazminatını da ekle.");
    await page.getByRole("button", { name: "Gönder", exact: true }).click();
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
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Sürümler" }).click();

    // The blanks are asked about first; the UDF file goes to the extension.
    page.once("dialog", (dialog) => {
      expect(dialog.message()).toMatch(/^Dilekçede 2 boş sarı alan var/);
      void dialog.accept();
    });
    await page.getByRole("button", { name: "UYAP’a gönderin" }).click();
    await page.getByText(/^Dilekçe UYAP sekmenize iletildi\. Dosyanın Evrak Gönder ekranında/).waitFor();
    const received = (await page.evaluate(() => (window as unknown as { alinan: { ad: string; udfB64: string } }).alinan));
    // Named by the UDF rules: no petition title line here, no case file, today's date.
    expect(received.ad).toMatch(/^Dilekçe \d{2}\.\d{2}\.\d{4}\.udf$/);
    expect(atob(received.udfB64).slice(0, 2)).toBe("PK");
    await page.screenshot({ path: `${shots}/petition-uyap.png` });
  }, 180_000);
});
