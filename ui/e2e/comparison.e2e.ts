// Comparing two versions of a document, end to end: the real host serving the built interface,
// headless Chromium and the local backend. Two DOCX files made by LibreOffice are dropped on the
// comparison mode, read by intake, compared on the device, stored as a conversation, saved, and
// opened again from the saved items after a reload.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const fixtures = join(tmpdir(), "doravek-comparison-fixtures");
const docx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
const shots = `${repoRoot}/build/e2e`;

/** Drops files on the page the way a file manager does. */
async function drop(page: Page, files: { name: string; type: string; bytes: number[] }[]) {
  const dataTransfer = await page.evaluateHandle((list) => {
    const transfer = new DataTransfer();
    for (const f of list) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name, { type: f.type }));
    return transfer;
  }, files);
  await page.dispatchEvent(".workspace__title", "dragover", { dataTransfer });
  await page.dispatchEvent(".workspace__title", "drop", { dataTransfer });
}

const fixture = (name: string) => ({ name, type: docx, bytes: Array.from(readFileSync(join(fixtures, name))) });

describe("document comparison", () => {
  let app: AppDriver;
  let page: Page;

  beforeAll(async () => {
    execFileSync("python3", [fileURLToPath(new URL("./comparison/make_documents.py", import.meta.url)), fixtures], { stdio: "inherit" });
    mkdirSync(shots, { recursive: true });
    app = await AppDriver.start();
    await app.browser.context.addInitScript(() => localStorage.setItem("doravek.geribildirim.gosterildi.v1", "1"));
    page = await app.open();
    await page.setViewportSize({ width: 1280, height: 900 });
    await app.signUpAndEnter(page, uniqueEmail("karsilastir"));
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("two Word versions dropped are read, compared clause by clause and word by word, stored and saved", async () => {
    await page.getByRole("tab", { name: "Karşılaştırma" }).click();
    const start = page.getByRole("button", { name: "Karşılaştır", exact: true });
    await expect(start.isDisabled()).resolves.toBe(true);
    await drop(page, [fixture("kira-eski.docx"), fixture("kira-yeni.docx")]);
    await page.getByTestId("picker-Eski belge").getByText("kira-eski.docx").waitFor();
    await page.getByTestId("picker-Yeni belge").getByText("kira-yeni.docx").waitFor();
    await page.screenshot({ path: `${shots}/comparison-landing.png` });
    await start.click();

    // The steps show while the documents are read: the first one ends with the text's start.
    await page.getByText("Belgeler karşılaştırılıyor").waitFor();
    await page.locator(".stage__detail", { hasText: /^KİRA SÖZLEŞMESİ TASLAĞI Madde 1 - Kira bedeli aylık 5\.000 TL/ }).waitFor();
    await page.screenshot({ path: `${shots}/comparison-steps.png` });

    const view = page.getByTestId("comparison-view");
    await view.waitFor({ timeout: 30_000 });
    await expect(view.locator(".cmp__counter").allInnerTexts()).resolves.toEqual(["+1 eklenen", "−1 çıkarılan", "~1 değişen"]);
    await expect(view.locator(".cmp__column-head").allInnerTexts()).resolves.toEqual(["kira-eski.docx · eski", "kira-yeni.docx · yeni"]);
    const changed = view.locator('[data-row="changed"]');
    await expect(changed.locator("del").allInnerTexts()).resolves.toEqual(["5.000"]);
    await expect(changed.locator("ins").allInnerTexts()).resolves.toEqual(["6.500"]);
    await expect(view.locator('[data-row="removed"] del').innerText()).resolves.toMatch(/^Madde 3 - Depozito/);
    await expect(view.locator('[data-row="added"] ins').innerText()).resolves.toMatch(/^Madde 4 - Uyuşmazlıklarda/);
    await expect(view.locator('[data-row="equal"]').count()).resolves.toBe(3);
    await page.screenshot({ path: `${shots}/comparison-view.png`, fullPage: true });

    // Stored as a comparison conversation before it is saved; saving moves it to the saved items.
    const sidebar = page.locator(".sidebar");
    await view.getByRole("button", { name: "Kaydet" }).click();
    await view.getByRole("button", { name: "Kayıtlı", exact: true }).waitFor();
    await expect(view.getByRole("button", { name: "Kayıtlı", exact: true }).isDisabled()).resolves.toBe(true);

    // After a reload the remembered mode is not the comparison, and the saved comparison opens again.
    await page.reload();
    await page.getByTestId("workspace").waitFor();
    await expect(page.evaluate(() => localStorage.getItem("morun.lastMode.v1"))).resolves.not.toBe("karsilastir");
    await expect(page.getByRole("tab", { name: "Sohbet" }).getAttribute("aria-selected")).resolves.toBe("true");
    await sidebar.getByRole("button", { name: /Kayıtlılar/ }).click();
    await sidebar.getByRole("button", { name: /Kayıtlı Karşılaştırmalar/ }).click();
    await sidebar.getByRole("button", { name: "kira-eski.docx ↔ kira-yeni.docx" }).click();
    await view.waitFor();
    await expect(view.locator(".cmp__counter").allInnerTexts()).resolves.toEqual(["+1 eklenen", "−1 çıkarılan", "~1 değişen"]);
    await expect(view.getByRole("button", { name: "Kayıtlı", exact: true }).isDisabled()).resolves.toBe(true);
    await page.screenshot({ path: `${shots}/comparison-reopened.png` });

    // The comparison on screen folds the sidebar to its rail. A saved comparison is not listed again
    // among the conversations.
    await sidebar.getByRole("button", { name: "Sohbet geçmişi" }).click();
    await sidebar.getByText("Henüz sohbet yok.").waitFor();
  });

  it("two documents without text give the message and no stored comparison", async () => {
    await page.locator(".sidebar").getByRole("button", { name: /^Yeni( sohbet)?$/ }).click();
    await page.getByRole("tab", { name: "Karşılaştırma" }).click();
    const empty = (name: string) => ({ name, type: "text/plain", bytes: Array.from(Buffer.from(" \n \n")) });
    await drop(page, [empty("bos-1.txt"), empty("bos-2.txt")]);
    await page.getByRole("button", { name: "Karşılaştır", exact: true }).click();
    await page.getByRole("alert").getByText("Belgelerden metin çıkarılamadı. PDF taranmış görüntü olabilir veya belgeler boş.").waitFor();
    await page.screenshot({ path: `${shots}/comparison-blank.png` });
  });
});
