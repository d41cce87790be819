// A fresh installation without a language model: the local backend with the statute and decision
// corpus imported, the real host and headless Chromium. A question gets the
// labelled digest of the sources, drawn with statute chips and decision buttons, stored and shown
// again after a reload; what leaves the page is masked.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const password = "Dilekçe2026";
const client = { name: "Ahmet Yılmaz", tckn: "10000000146" };
const question = `Müvekkilim ${client.name} (T.C. kimlik no ${client.tckn}) kiracı; kirayı ödemiyor, trafik kazasında manevi tazminat da istiyor. Ne yapabilirim?`;

describe("the assistant without a language model", () => {
  let app: AppDriver;
  let page: Page;
  const email = uniqueEmail("ozet");

  beforeAll(async () => {
    app = await AppDriver.start({ corpus: ["statutes", "decisions"] });
    await app.createConfirmedUser(email, password);
    page = await app.open();
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Şifre", { exact: true }).fill(password);
    await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
  });
  afterAll(async () => {
    await app?.stop();
  });

  it("tells the user what to expect, answers with chips and decision buttons, masks the request and keeps the answer", async () => {
    await page.getByTestId("digest-mode-notice").waitFor();
    const input = page.getByRole("textbox", { name: "Soru" });
    await input.fill(question);
    await input.press("Enter");

    const answer = page.getByTestId("answer-turn").last();
    await answer.getByText("dil modeli ayarlı olmadığından", { exact: false }).waitFor();
    await page.locator('[data-testid="answer-turn"][data-status="streaming"]').waitFor({ state: "detached" });

    const chip = answer.locator(".statute__chip", { hasText: "TBK m. 315" });
    await chip.waitFor();
    await chip.click();
    await expect(answer.locator(".statute__pop").innerText()).resolves.toContain("Türk Borçlar Kanunu");

    const marker = answer.locator(".cite__button", { hasText: "K1" }).first();
    await marker.click();
    await expect(answer.locator(".source-card").innerText()).resolves.toContain("Yargıtay");

    mkdirSync(`${repoRoot}/build/e2e`, { recursive: true });
    await page.screenshot({ path: `${repoRoot}/build/e2e/assistant-digest.png`, fullPage: true });

    const [call] = await app.functionCallsAtLeast("morun-sohbet", 1);
    const sent = JSON.stringify(call.body);
    expect(sent).not.toContain(client.name);
    expect(sent).not.toContain("Yılmaz");
    expect(sent).not.toContain(client.tckn);
    expect(String(call.body.query)).toMatch(/\[[A-ZÇĞİÖŞÜ_]+_\d+\]/);

    const shown = await answer.innerText();
    await page.waitForTimeout(1500);
    await page.reload();
    await page.getByTestId("app-root").waitFor();
    await page.getByRole("button", { name: /^Sohbet geçmişi/ }).click();
    await page.locator(".side-item", { hasText: "Müvekkilim" }).locator(".side-item__open").click();
    const reopened = page.getByTestId("answer-turn").last();
    await reopened.locator(".statute__chip", { hasText: "TBK m. 315" }).waitFor();
    await reopened.locator(".cite__button", { hasText: "K1" }).first().waitFor();
    const again = await reopened.innerText();
    expect(again).toContain("dil modeli ayarlı olmadığından");
    expect(again.replace(/\s+/g, " ")).toContain(shown.split("\n").find((l) => l.includes("TBK m. 315"))!.replace(/\s+/g, " ").slice(0, 80));
  });
});
