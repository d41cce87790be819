// Statute search in the workspace, end to end: the real host serving the built interface, headless
// Chromium and the local backend with the shipped statute corpus. A plain question finds the
// article, the pane shows it with a Gazette change the staff loaded, a star is kept, and when the
// ranked search fails the table's own full-text search answers. The Gazette alerts follow from
// the loaded rows and the star; an earlier text of the article is compared with the current one.
// The Gazette rows, the amendment note and the earlier text are test rows, marked as such.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const dayMs = 86_400_000;
const isoDaysAgo = (days: number) => new Date(Date.now() - days * dayMs).toISOString().slice(0, 10);
const longDate = (iso: string) =>
  new Intl.DateTimeFormat("tr-TR", { day: "numeric", month: "long", year: "numeric", timeZone: "UTC" }).format(new Date(`${iso}T12:00:00Z`));
const tckChangeDate = isoDaysAgo(25);
const gazettePage = "https://www.resmigazete.gov.tr/eskiler/2026/11/20261120-1.htm";

async function search(page: Page, question: string) {
  const input = page.getByRole("textbox", { name: "Mevzuat sorusu" });
  await input.fill(question);
  await input.press("Enter");
}

describe("legislation mode", () => {
  let app: AppDriver;
  let page: Page;

  beforeAll(async () => {
    mkdirSync(`${repoRoot}/build/e2e`, { recursive: true });
    app = await AppDriver.start({ corpus: ["statutes"] });
    // A Gazette change of TCK 81 after its text, loaded the way staff load real ones.
    const response = await fetch(`${app.backend.url}/rest/v1/rpc/import_legislation_changes`, {
      method: "POST",
      headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}`, "Content-Type": "application/json" },
      body: JSON.stringify({
        p_rows: [
          {
            kind: "rg_item", rg_date: tckChangeDate, rg_no: "33080", title: "Deneme amaçlı Resmî Gazete kaydı", category: "KANUN", url: gazettePage,
            statutes: [{ law_number: "5237", law_code: "TCK", article_number: "81", change_kind: "degisiklik", excerpt: "MADDE 1 - deneme" }],
          },
          // A law item on the Labour Act as a whole: shown to everyone, no article row behind it.
          {
            kind: "rg_item", rg_date: isoDaysAgo(10), rg_no: "33095", title: "Deneme amaçlı İş Kanunu kaydı", category: "KANUN",
            url: "https://www.resmigazete.gov.tr/eskiler/2026/12/20261205-2.pdf",
            statutes: [{ law_number: "4857", law_code: "İşK", change_kind: "ek", excerpt: "Deneme amaçlı özet" }],
          },
          // A regulation naming no article of a watched law: nobody's alert.
          {
            kind: "rg_item", rg_date: isoDaysAgo(5), rg_no: "33100", title: "Deneme amaçlı yönetmelik kaydı", category: "YÖNETMELİK",
            url: "https://www.resmigazete.gov.tr/eskiler/2026/12/20261210-3.htm",
            statutes: [{ law_number: "9999", change_kind: "degisiklik", excerpt: "Deneme" }],
          },
          { kind: "version", law_number: "5237", article_number: "81", version_no: 1, captured_at: "2019-03-01",
            text: "(1) Deneme amaçlı önceki metin: bir insanı kasten öldüren kişi, cezalandırılır." },
          { kind: "amendment", law_number: "5237", law_code: "TCK", article_number: "81", change_kind: "degisiklik", change_date: "2019-03-01",
            amending_law_no: "7000", raw: "Deneme amaçlı değişiklik notu: birinci fıkradaki ceza müebbet hapis cezası olarak değiştirilmiştir." },
        ],
      }),
    });
    expect(response.status).toBe(200);
    page = await app.open();
    await app.signUpAndEnter(page, uniqueEmail("mevzuat"));
    await page.getByRole("tab", { name: "Mevzuat" }).click();
    await page.screenshot({ path: `${repoRoot}/build/e2e/legislation-start.png` });
  });
  afterAll(async () => {
    await page?.close();
    expect(await app?.stop()).toBe(0);
  });

  it("finds the article of a plain question and opens it beside the list", async () => {
    await search(page, "kasten öldürme cezası");
    const pane = page.getByTestId("article-pane");
    await pane.waitFor();
    await expect(pane.getByRole("heading", { level: 2 }).innerText()).resolves.toBe("TCK m. 81");
    await expect(pane.getByText("Türk Ceza Kanunu", { exact: true }).isVisible()).resolves.toBe(true);
    // The Gazette change is read after the article itself is shown.
    await pane.getByText("Resmî Gazete'de değişti, aşağıdaki metne henüz işlenmedi").waitFor();
    await expect(pane.getByText(`${longDate(tckChangeDate)} tarihli Resmî Gazete · Deneme amaçlı Resmî Gazete kaydı`).isVisible()).resolves.toBe(true);
    await expect(page.getByText("Mevzuat taranıyor").isVisible()).resolves.toBe(true);
    const [call] = await app.functionCallsAtLeast("morun-search", 1);
    expect(call.body).toMatchObject({ type: "mevzuat", query: "kasten öldürme cezası", limit: 20 });
    await page.screenshot({ path: `${repoRoot}/build/e2e/legislation-pane.png` });
  });

  it("stars the article and keeps the star after a new search", async () => {
    const pane = page.getByTestId("article-pane");
    await pane.getByRole("button", { name: "Maddeyi kaydet" }).click();
    await pane.getByRole("button", { name: "Kayıtlardan çıkar" }).waitFor();
    await search(page, "TCK 81");
    await expect(page.getByTestId("article-pane").getByRole("heading", { level: 2 }).innerText()).resolves.toBe("TCK m. 81");
    await expect(page.getByTestId("article-pane").getByRole("button", { name: "Kayıtlardan çıkar" }).isVisible()).resolves.toBe(true);
  });

  it("falls back to the table's full-text search when the ranked search fails", async () => {
    await app.backend.registerFixture("morun-search", { status: 500, json: { error: "arıza" }, times: 1 });
    const fellBack = page.waitForRequest((r) => r.method() === "GET" && r.url().includes("/rest/v1/statutes") && r.url().includes("search_vector"));
    await search(page, "yoksulluk nafakası");
    await fellBack;
    await page.getByTestId("article-pane").waitFor();
    const listed = await page.getByRole("list", { name: "Bulunan maddeler" }).innerText();
    expect(listed).toContain("TMK m. 175");
  });

  it("compares an earlier text with the text in force", async () => {
    await search(page, "TCK 81");
    const pane = page.getByTestId("article-pane");
    await pane.getByText("Önceki metinler").waitFor();
    await pane.getByText("Önceki metin (1 Mart 2019 tarihine kadar)").click();
    await pane.getByRole("button", { name: "Ne değişti?" }).click();
    const dialog = page.getByRole("dialog", { name: "TCK m. 81: ne değişti?" });
    await dialog.waitFor();
    const shown = await dialog.innerText();
    expect(shown).toContain("Kasten öldürme");
    expect(shown).toContain("Önceki metin (1 Mart 2019 tarihine kadar) → Yürürlükteki metin");
    expect(shown).toContain("Deneme amaçlı değişiklik notu");
    expect(shown).toContain("müebbet");
    await page.screenshot({ path: `${repoRoot}/build/e2e/legislation-compare.png` });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
  });

  it("lists the Gazette changes with the starred article first, opens the page at the article, dismisses and restores", async () => {
    // Another user's cache on this device is never shown.
    await page.evaluate(() =>
      localStorage.setItem(
        "doravek.rgAlerts.v1",
        JSON.stringify({ uid: "baska-kullanici", at: Date.now(), veri: { "60|20": { alerts: [{ itemId: "x", rgDate: "2026-12-01", title: "Başka kullanıcının uyarısı", refs: [], savedHit: true }], dismissedItemIds: [] } } }),
      ),
    );
    await page.reload();
    const entry = page.getByRole("button", { name: /^Mevzuat değişiklikleri/ });
    await expect.poll(() => entry.innerText(), { timeout: 30_000 }).toMatch(/Mevzuat değişiklikleri\s*2$/);
    await entry.click();
    const screen = page.getByTestId("rg-alerts");
    await screen.getByRole("heading", { name: "İzlediklerim (1)" }).waitFor();
    const alerts = screen.getByTestId("rg-alert");
    await expect(alerts.count()).resolves.toBe(2);
    const [watched, other] = [alerts.nth(0), alerts.nth(1)];
    await expect(watched.innerText()).resolves.toMatch(/5237 sayılı Kanun\s*izlediğiniz[\s\S]*m\. 81 değişti[\s\S]*MADDE 1 - deneme/);
    await expect(other.innerText()).resolves.toMatch(/4857 sayılı Kanun[\s\S]*kanunda ek geldi/);
    expect(await screen.innerText()).not.toContain("yönetmelik");
    expect(await screen.innerText()).not.toContain("Başka kullanıcının");
    await page.screenshot({ path: `${repoRoot}/build/e2e/legislation-alerts.png` });

    const opened = app.nextExternalOpen();
    await watched.getByRole("button", { name: "Resmî Gazete'de açın" }).click();
    expect(await opened).toBe(`${gazettePage}#:~:text=MADDE%201%20%2D`);

    await other.getByRole("button", { name: "Bu uyarıyı kapatın" }).click();
    await expect.poll(() => alerts.count(), { timeout: 30_000 }).toBe(1);
    await alerts.nth(0).getByRole("button", { name: "Bu uyarıyı kapatın" }).click();
    await screen.getByText("Son dönemdeki tüm uyarıları kapattınız.").waitFor();
    await page.reload();
    await screen.getByText("Son dönemdeki tüm uyarıları kapattınız.").waitFor();
    await screen.getByRole("button", { name: "Kapatılan uyarıları geri getirin" }).click();
    await expect.poll(() => alerts.count(), { timeout: 30_000 }).toBe(2);
  });

  it("opens the article of a statute chip in an answer, then on its own page, also from the saved statutes", async () => {
    await page.getByRole("button", { name: "Asistana dön" }).click();
    await page.getByRole("tab", { name: "Sohbet" }).click();
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [{ data: { type: "text", delta: "Kasten öldürmenin cezası [TCK m. 81] hükmündedir." }, delay_ms: 0 }, { data: { type: "done" } }],
    });
    const input = page.getByRole("textbox", { name: "Soru" });
    await input.fill("Kasten öldürmenin cezası nedir?");
    await input.press("Enter");
    await page.locator('[data-testid="answer-turn"][data-status="done"]').waitFor();
    await page.getByRole("button", { name: "TCK m. 81" }).click();
    const preview = page.getByTestId("statute-preview");
    await preview.getByText(/Bir insanı kasten öldüren kişi/).waitFor();
    await expect(preview.getByText("Türk Ceza Kanunu", { exact: true }).isVisible()).resolves.toBe(true);
    await preview.getByRole("button", { name: "Maddeyi tam sayfada açın" }).click();
    const fullPage = page.getByTestId("statute-page");
    await expect(fullPage.getByRole("heading", { level: 2 }).innerText()).resolves.toBe("TCK m. 81");
    await fullPage.getByRole("button", { name: "Kayıtlardan çıkar" }).waitFor();
    await page.screenshot({ path: `${repoRoot}/build/e2e/legislation-page.png` });

    // The star is listed in the sidebar's saved statutes and opens the same page.
    await page.reload();
    await page.getByRole("button", { name: /^Kayıtlılar/ }).click();
    await page.getByRole("button", { name: /^Kayıtlı Mevzuatlar\s*1/ }).click();
    await page.getByRole("button", { name: "TCK m. 81 · Kasten öldürme" }).click();
    await expect(fullPage.getByRole("heading", { level: 2 }).innerText()).resolves.toBe("TCK m. 81");
  });
});
