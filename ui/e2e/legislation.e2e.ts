// Statute search in the workspace, end to end: the real host serving the built interface, headless
// Chromium and the local backend with the shipped statute corpus. A plain question finds the
// article, the pane shows it with a Gazette change the staff loaded, a star is kept, and when the
// ranked search fails the table's own full-text search answers.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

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
            kind: "rg_item", rg_date: "2026-11-20", rg_no: "33080", title: "Deneme amaçlı Resmî Gazete kaydı", category: "KANUN",
            url: "https://www.resmigazete.gov.tr/eskiler/2026/11/20261120-1.htm",
            statutes: [{ law_number: "5237", law_code: "TCK", article_number: "81", change_kind: "degisiklik", excerpt: "MADDE 1 - deneme" }],
          },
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
    await expect(pane.getByText("Resmî Gazete'de değişti, aşağıdaki metne henüz işlenmedi").isVisible()).resolves.toBe(true);
    await expect(pane.getByText("20 Kasım 2026 tarihli Resmî Gazete · Deneme amaçlı Resmî Gazete kaydı").isVisible()).resolves.toBe(true);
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
});
