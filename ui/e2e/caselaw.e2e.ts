// Case-law search end to end on the shipped decisions: the real host serving the built interface,
// headless Chromium and the local backend with the decisions imported. Without a model the search,
// the pane and a question's source digest are the backend's own; the summary and a model's cited
// answer are scripted fixtures of the language-model functions.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const shots = `${repoRoot}/build/e2e`;

async function search(page: Page, text: string) {
  const input = page.getByRole("textbox", { name: "Karar araması" });
  await input.fill(text);
  await input.press("Enter");
}

describe("case-law search", () => {
  let app: AppDriver;
  let page: Page;

  beforeAll(async () => {
    mkdirSync(shots, { recursive: true });
    app = await AppDriver.start({ corpus: ["decisions"] });
    await app.browser.context.addInitScript(() => {
      localStorage.setItem("doravek.geribildirim.gosterildi.v1", "1");
      localStorage.setItem("morun.lastMode.v1", "karar");
    });
    page = await app.open();
    await page.setViewportSize({ width: 1360, height: 900 });
    await app.signUpAndEnter(page, uniqueEmail("kararlar"));
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("searches with steps, opens a decision with its outcome and summary, stars it and finds it in the sidebar", async () => {
    await app.backend.registerFixture("morun-ozet", { json: { summary: "Değer kaybı, aracın kazadan önceki ve sonraki piyasa değeri farkıdır." }, times: 1 });
    await search(page, "trafik kazası değer kaybı 2024");
    await page.getByTestId("search-steps").waitFor();
    await page.locator(".search-step", { hasText: "Soru inceleniyor" }).waitFor();
    await page.locator(".search-step__chips .chip", { hasText: "2024" }).first().waitFor();
    const results = page.getByTestId("result");
    await results.first().waitFor({ timeout: 30_000 });
    await page.locator(".search-step__detail", { hasText: /karar bulundu\. En alakalı:/ }).waitFor();
    expect(await results.count()).toBeGreaterThan(0);
    for (const meta of await page.locator(".result__meta").allInnerTexts()) expect(meta).toMatch(/4\. Hukuk Dairesi .*2024$/);
    const [call] = await app.functionCallsAtLeast("morun-search", 1);
    expect(call.body).toMatchObject({ query: "trafik kazası değer kaybı 2024", limit: 50, filters: { dateFrom: "2024-01-01", dateTo: "2024-12-31" } });
    await page.screenshot({ path: `${shots}/caselaw-results.png` });

    await results.first().locator(".result__main").click();
    const pane = page.getByTestId("decision-pane");
    await pane.waitFor();
    await pane.locator(".outcome").waitFor();
    await pane.getByTestId("decision-summary").waitFor();
    await expect(pane.getByTestId("decision-summary").innerText()).resolves.toContain("piyasa değeri farkıdır");
    await pane.locator(".decision__text p").nth(3).waitFor();
    await pane.getByRole("button", { name: /Kararı kaydet/ }).click();
    await pane.getByRole("button", { name: /Kayıtlardan çıkar/ }).waitFor();
    await page.screenshot({ path: `${shots}/caselaw-pane.png` });

    // The star is stored: a fresh read of the list shows it.
    const title = (await pane.locator(".decision__title").innerText()).trim();
    await page.getByRole("button", { name: "Kayıtlılar" }).first().click();
    await page.getByRole("button", { name: /Kayıtlı Kararlar/ }).click();
    await page.locator(".side-item__title", { hasText: title.slice(0, 20) }).waitFor();
  });

  it("answers a question without a model by a labelled digest whose citation opens the decision", async () => {
    await page.keyboard.press("Escape");
    await page.getByTestId("result").nth(1).locator(".result__select").check();
    const question = page.getByRole("textbox", { name: "Kararlar hakkında soru" });
    await question.fill("Ahmet Yılmaz'ın aracındaki değer kaybı nasıl hesaplanır?");
    await page.getByRole("button", { name: "Sor", exact: true }).click();
    const answer = page.getByTestId("karar-answer").last();
    await answer.locator(".cite__button", { hasText: "K1" }).waitFor({ timeout: 30_000 });
    await expect(answer.innerText()).resolves.toMatch(/Kaynak özeti: kararların kendi ifadeleri \(hukuki görüş değildir\)/);
    const [chat] = await app.functionCallsAtLeast("morun-chat", 1);
    expect(JSON.stringify(chat.body)).not.toContain("Ahmet Yılmaz");
    expect(String(chat.body.query)).toMatch(/\[[A-ZÇĞİÖŞÜ_]+_\d+\]/);
    expect((chat.body.selectedIds as string[]).length).toBe(1);
    await page.screenshot({ path: `${shots}/caselaw-digest.png` });
    await answer.locator(".cite__button", { hasText: "K1" }).click();
    await expect(page.getByTestId("decision-pane").locator(".decision__meta").innerText()).resolves.toMatch(/Yargıtay · 4\. Hukuk Dairesi/);
  });

  it("shows a model's cited answer from a scripted stream, and the suggested search", async () => {
    const ids = (await app.functionCallsAtLeast("morun-chat", 1))[0].body.selectedIds as string[];
    await app.backend.registerFixture("morun-chat", {
      events: [
        { data: { type: "text", delta: "Değer kaybı, kazadan önceki ve sonraki değer farkıdır " } },
        { data: { type: "text", delta: "[K1]." } },
        { data: { type: "citation", decisionId: ids[0], marker: "K1" } },
        { data: { type: "meta", suggestedReSearch: { query: "değer kaybı bilirkişi raporu" } } },
        { data: { type: "done" } },
      ],
      times: 1,
    });
    await page.getByRole("textbox", { name: "Kararlar hakkında soru" }).fill("Değer kaybı nedir?");
    await page.getByRole("button", { name: "Sor", exact: true }).click();
    const answer = page.getByTestId("karar-answer").last();
    await answer.locator(".cite__button", { hasText: "K1" }).waitFor();
    await page.locator(".karar__suggestion", { hasText: "değer kaybı bilirkişi raporu" }).waitFor();
  });

  it("opens the full decision page and copies the case number for a document-fetch source", async () => {
    await page.getByTestId("decision-pane").getByRole("button", { name: "Tam sayfa" }).click();
    const full = page.getByTestId("decision-page");
    await full.waitFor();
    await full.getByTestId("feedback-row").getByRole("button", { name: "Yaradı" }).click();
    await page.getByText("Teşekkürler, not edildi.").waitFor();
    const source = full.getByRole("button", { name: "Kararı resmî sitede arayın" });
    if (await source.count()) {
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
      await source.click();
      await page.getByText("Dosya no kopyalandı, sitede yapıştırın.").waitFor();
    }
    await page.screenshot({ path: `${shots}/caselaw-page.png` });
  });

  it("reopens the stored search with its questions: the result list from its snapshot, else searched again quietly", async () => {
    const reopen = async () => {
      const sidebar = page.locator(".sidebar");
      await sidebar.getByRole("button", { name: /^Yeni( sohbet)?$/ }).click();
      // The sidebar may still show the saved decisions' panel opened earlier, two steps deep.
      const back = sidebar.getByRole("button", { name: "Geri", exact: true });
      for (let i = 0; i < 3 && (await back.count()); i++) await back.click();
      await sidebar.getByRole("button", { name: /^Sohbet geçmişi/ }).click();
      await page.locator(".side-item", { hasText: "trafik kazası değer kaybı 2024" }).locator(".side-item__open").click();
      await page.getByTestId("result").first().waitFor({ timeout: 30_000 });
    };
    const searches = async () => (await app.backend.functionCalls("morun-search")).length;
    const [stored] = (await app.backend.functionCalls("morun-chat")) as { body: Record<string, unknown> }[];
    expect(stored).toBeDefined();
    const before = await searches();

    await reopen();
    await expect(page.getByRole("textbox", { name: "Karar araması" }).inputValue()).resolves.toBe("trafik kazası değer kaybı 2024");
    await page.locator(".search-step__detail", { hasText: /karar bulundu\. En alakalı:/ }).waitFor();
    for (const meta of await page.locator(".result__meta").allInnerTexts()) expect(meta).toMatch(/4\. Hukuk Dairesi .*2024$/);
    await expect(page.locator(".bubble--user").allInnerTexts()).resolves.toEqual([expect.stringContaining("Ahmet Yılmaz'ın aracındaki değer kaybı"), expect.stringContaining("Değer kaybı nedir?")]);
    await page.getByTestId("karar-answer").last().locator(".cite__button", { hasText: "K1" }).waitFor();
    await page.screenshot({ path: `${shots}/caselaw-reopened.png` });
    expect(await searches()).toBe(before);

    // Without its snapshot the search runs again, logging nothing.
    const chats = await fetch(`${app.backend.url}/rest/v1/chats?select=id&title=eq.${encodeURIComponent("trafik kazası değer kaybı 2024")}`, {
      headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}` },
    }).then((r) => r.json() as Promise<{ id: string }[]>);
    expect(chats).toHaveLength(1);
    const removed = await fetch(`${app.backend.url}/rest/v1/search_snapshots?chat_id=eq.${chats[0].id}`, {
      method: "DELETE",
      headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}`, Prefer: "return=representation" },
    }).then((r) => r.json() as Promise<unknown[]>);
    expect(removed).toHaveLength(1);
    const searchesLogged = () =>
      fetch(`${app.backend.url}/rest/v1/client_events?select=event&event=in.(search_done,search_empty)`, {
        headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}` },
      }).then(async (r) => ((await r.json()) as unknown[]).length);
    expect(await searchesLogged()).toBe(1);
    await reopen();
    await app.functionCallsAtLeast("morun-search", before + 1);
    await page.locator(".search-step__detail", { hasText: /karar bulundu\. En alakalı:/ }).waitFor();
    await page.locator(".bubble--user", { hasText: "Değer kaybı nedir?" }).waitFor();
    // The search's own log call would follow its list at once; a moment's settling lets it land.
    await page.waitForTimeout(1000);
    expect(await searchesLogged()).toBe(1);
  });
});
