// Assistant conversations end to end: the real host, headless Chromium and the local backend whose
// language-model functions answer from scripted fixtures. The browser's clock is Playwright's
// (flowing naturally) so that the long watches of a turn can be jumped over instead of waited.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const password = "Dilekçe2026";
const client = { name: "Ahmet Yılmaz", tckn: "10000000146" };
const question = `Davacı ${client.name} (T.C. kimlik no ${client.tckn}) işten çıkarıldı; kıdem tazminatında zamanaşımı nedir?`;

const text = (delta: string, delay_ms = 0) => ({ data: { type: "text", delta }, delay_ms });
const done = { data: { type: "done" } };
const decision = {
  marker: "K1",
  court: "yargitay",
  chamber: "9. HD",
  case_number: "2021/1234",
  decision_number: "2022/5678",
  case_date: "2022-03-14",
  summary: "Kıdem tazminatı alacağı, iş sözleşmesinin sona erdiği tarihten itibaren beş yıllık zamanaşımına tabidir.",
};

// A realistic answer: heading, table with chips, a source marker and a placeholder split across
// deltas so that restoring has to hold it back.
const answerDeltas = [
  "**Kısa cevap**\n\n",
  "[DAVA",
  "CI_1] için kıdem tazminatı alacağı beş yıllık zamanaşımına tabidir [K1].\n\n",
  "| Alacak | Süre | Dayanak |\n|---|---|---|\n",
  "| Kıdem tazminatı | 5 yıl | [İşK m. 32/8] |\n| Haksız fiil tazminatı | 2 yıl | [TBK m. 72] |\n\n",
  "- Süre, sözleşmenin sona ermesiyle başlar.\n- Arabuluculukta geçen süre işlemez; ayrıca TBK m. 154 kesme sebeplerini sayar.",
];

/** Writes a recovery row as the hosted function does when the client is gone (service role). */
async function writeRecoveryRow(app: AppDriver, row: { mesaj_id: string; user_id: string; metin: string; veri?: unknown }) {
  const response = await fetch(`${app.backend.url}/rest/v1/sohbet_kurtarma`, {
    method: "POST",
    headers: { Authorization: `Bearer ${app.backend.serviceKey}`, apikey: app.backend.anonKey, "Content-Type": "application/json", Prefer: "return=minimal" },
    body: JSON.stringify(row),
  });
  if (!response.ok) throw new Error(`recovery: ${response.status} ${await response.text()}`);
}

async function serviceSelect(app: AppDriver, path: string): Promise<Record<string, unknown>[]> {
  const response = await fetch(`${app.backend.url}/rest/v1/${path}`, {
    headers: { Authorization: `Bearer ${app.backend.serviceKey}`, apikey: app.backend.anonKey },
  });
  return (await response.json()) as Record<string, unknown>[];
}

async function ask(page: Page, value: string) {
  const input = page.getByRole("textbox", { name: "Soru" });
  await input.fill(value);
  await input.press("Enter");
}

const answers = (page: Page) => page.getByTestId("answer-turn");
const lastAnswer = (page: Page) => answers(page).last();

describe("assistant conversations", () => {
  let app: AppDriver;
  let page: Page;
  let userId: string;
  const email = uniqueEmail("sohbet");

  beforeAll(async () => {
    app = await AppDriver.start();
    userId = await app.createConfirmedUser(email, password, { full_name: "Ayşe Kaya" });
    await app.browser.context.clock.install();
    // The one-time feedback prompt would open when the clock jumps; it is not what these tests read.
    await app.browser.context.addInitScript(() => localStorage.setItem("doravek.geribildirim.gosterildi.v1", "1"));
    page = await app.open();
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Şifre", { exact: true }).fill(password);
    await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("streams a cited answer, masks what leaves the machine and restores what comes back", async () => {
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [
        { data: { type: "stage", key: "arama", label: "Kararlar aranıyor", status: "active" } },
        { data: { type: "sources", decisions: [decision], statutes: [] } },
        ...answerDeltas.map((delta) => text(delta, 40)),
        done,
      ],
    });
    await ask(page, question);
    const answer = lastAnswer(page);
    await page.locator('[data-testid="answer-turn"][data-status="done"]').waitFor();

    // On the wire: placeholders only.
    const [call] = await app.functionCallsAtLeast("morun-sohbet", 1);
    const sent = JSON.stringify(call.body);
    expect(sent).not.toContain("Ahmet");
    expect(sent).not.toContain("Yılmaz");
    expect(sent).not.toContain(client.tckn);
    expect(call.body.query).toMatch(/\[DAVACI_1\]/);
    expect(call.body.query).toMatch(/\[TCKN_1\]/);
    expect(call.body.mesajId).toMatch(/^[0-9a-f-]{36}$/);

    // On screen: the real name, a table, chips, the source marker and the notice.
    await expect(answer.innerText()).resolves.toContain(`${client.name} için kıdem tazminatı`);
    await expect(answer.locator("h3").innerText()).resolves.toBe("Kısa cevap");
    await expect(answer.locator("table th").allInnerTexts()).resolves.toEqual(["Alacak", "Süre", "Dayanak"]);
    const chips = answer.locator(".statute__chip");
    await expect(chips.allInnerTexts()).resolves.toEqual(["İşK m. 32/8", "TBK m. 72", "TBK m. 154"]);
    await expect(chips.first().getAttribute("title")).resolves.toMatch(/^İş Kanunu · İşK m\. 32\/8/);
    await expect(answer.locator("li").count()).resolves.toBeGreaterThanOrEqual(2);
    const marker = answer.getByRole("button", { name: "K1" });
    await expect(marker.getAttribute("title")).resolves.toBe("Karar atfı: kaynak bilgisi");
    await marker.click();
    await page.mouse.move(0, 0);
    await expect(answer.locator(".source-card").innerText()).resolves.toContain("E. 2021/1234");
    mkdirSync(`${repoRoot}/build/e2e`, { recursive: true });
    await page.screenshot({ path: `${repoRoot}/build/e2e/answer.png` });
    await marker.click();
    await page.mouse.move(0, 0);
    await expect(answer.locator(".source-card").count()).resolves.toBe(0);
    await expect(answer.innerText()).resolves.toContain("Yapay zeka hata yapabilir, kaynağından doğrulayın.");
    await expect(answer.innerText()).resolves.not.toContain("[DAVACI_1]");

    // Stored as shown: both turns, the answer with its sources.
    const rows = await serviceSelect(app, `chat_messages?select=kind,text,status,meta&user_id=eq.${userId}&order=idx`);
    expect(rows.map((row) => [row.kind, row.status])).toEqual([
      ["user", null],
      ["assistant", "done"],
    ]);
    expect(rows[0].text).toBe(question);
    expect(String(rows[1].text)).toContain(client.name);
    expect((rows[1].meta as { sources: unknown[] }).sources).toHaveLength(1);
  });

  it("heals an answer whose stream was cut before done from the recovery row", async () => {
    const partial = "Fesih bildirimi yazılı yapılmalıdır. ";
    await app.backend.registerFixture("morun-sohbet", { times: 1, events: [text(partial), text("Ayrıca ")], cut_after: 2 });
    await ask(page, "Fesih bildirimi nasıl yapılır?");
    const calls = await app.functionCallsAtLeast("morun-sohbet", 2);
    const full = `${partial}Ayrıca fesih gerekçesi açık ve kesin biçimde belirtilmelidir; aksi hâlde fesih geçersiz sayılabilir.`;
    await writeRecoveryRow(app, { mesaj_id: String(calls.at(-1)!.body.mesajId), user_id: userId, metin: full });
    await page.getByText("aksi hâlde fesih geçersiz sayılabilir").waitFor({ timeout: 30_000 });
    await expect(lastAnswer(page).getAttribute("data-status")).resolves.toBe("done");
    // The recovery row is consumed.
    await expect(serviceSelect(app, `sohbet_kurtarma?mesaj_id=eq.${calls.at(-1)!.body.mesajId}`)).resolves.toEqual([]);
  });

  it("gives up on a stalled stream after 40 s and keeps the text that arrived", async () => {
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [text("İhtarname noter kanalıyla gönderilir. "), text("geç gelen metin", 60_000), done],
    });
    await ask(page, "İhtarname nasıl gönderilir?");
    await lastAnswer(page).getByText("İhtarname noter kanalıyla gönderilir.").waitFor();
    await page.clock.fastForward(41_000);
    // Recovery waits for a stored copy that never comes.
    await page.waitForTimeout(500);
    await page.clock.fastForward(80_000);
    await page.getByText("Bağlantı koptu, cevap yarıda kaldı. Tekrar deneyebilirsiniz.").waitFor({ timeout: 15_000 });
    await expect(lastAnswer(page).getAttribute("data-status")).resolves.toBe("done");
    await expect(lastAnswer(page).innerText()).resolves.not.toContain("geç gelen metin");
  });

  it("stops watching for a stall once done arrives, even while the body stays open", async () => {
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [text("Kira tespit davası her zaman açılabilir. "), done, { data: { type: "stage", key: "son", status: "done" }, delay_ms: 4_000 }],
    });
    await ask(page, "Kira tespit davası ne zaman açılır?");
    await lastAnswer(page).getByText("Kira tespit davası her zaman açılabilir.").waitFor();
    // Past the 40 s stall watch while the server still holds the body: nothing is cut.
    await page.clock.fastForward(45_000);
    await page.locator('[data-testid="answer-turn"][data-status="done"]').last().waitFor({ timeout: 15_000 });
    await expect(lastAnswer(page).getByRole("alert").count()).resolves.toBe(0);
    await expect(page.getByText("Bağlantı koptu").count()).resolves.toBe(0);
  });

  it("fails a turn on the server's error event at once, without waiting for the body to end", async () => {
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [text("Yarım "), { data: { type: "error", message: "Yanıt üretilirken bir sorun oluştu." } }, text("hiç gelmemeli", 60_000), done],
    });
    await ask(page, "Tahliye taahhüdü nasıl geçerli olur?");
    // The body stays open for a minute after the error; the answer fails long before that.
    await expect(lastAnswer(page).getByRole("alert").innerText({ timeout: 15_000 })).resolves.toContain("Yanıt üretilirken bir sorun oluştu.");
    await expect(lastAnswer(page).getAttribute("data-status")).resolves.toBe("error");
  });

  it("fails a turn with no text within 120 s with the time-out message", async () => {
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [{ data: { type: "stage", key: "arama", label: "Kararlar aranıyor", status: "active" } }, text("hiç", 60_000), done],
    });
    await ask(page, "Kira artışı nasıl hesaplanır?");
    await lastAnswer(page).getByText("Kararlar aranıyor").waitFor();
    await page.clock.fastForward(119_000);
    await page.waitForTimeout(300);
    await expect(lastAnswer(page).getAttribute("data-status")).resolves.toBe("streaming");
    await page.clock.fastForward(2_000);
    await page.waitForTimeout(500);
    await page.clock.fastForward(80_000);
    await expect(lastAnswer(page).getByRole("alert").innerText({ timeout: 15_000 })).resolves.toContain("Yanıt zamanında gelmedi. Tekrar deneyin.");
  });

  it("refuses a deep-research report for an office role and leaves no placeholder", async () => {
    await app.backend.registerFixture("morun-research", { times: 1, status: 403, json: { error: "Bu işlem rolünüzde kapalı.", code: "role" } });
    const before = await answers(page).count();
    await ask(page, "Bunu derin araştırma ile incele");
    await page.getByRole("dialog", { name: "Derin araştırma rolünde kapalı" }).waitFor();
    await expect(answers(page).count()).resolves.toBe(before);
    const [call] = await app.functionCallsAtLeast("morun-research", 1);
    expect(JSON.stringify(call.body)).not.toContain("Ahmet");
    await page.getByRole("button", { name: "Anladım" }).click();
    await page.waitForTimeout(500);
    const rows = await serviceSelect(app, `chat_messages?select=id&id=eq.${call.body.mesajId}`);
    expect(rows).toEqual([]);
  });

  it("asks its questions on a card, checks them and sends the answers back as the next turn; shows the calendar entry", async () => {
    const card = JSON.stringify([
      { soru: "Fesih hangi tarihte yapıldı?", secenekler: ["Son bir yıl içinde", "Daha önce", "Diğer"], coklu: false },
      { soru: "Hangi alacaklar isteniyor?", secenekler: ["Kıdem", "İhbar", "Fazla mesai / diğer"], coklu: true },
    ]);
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [
        text("Birkaç bilgiye ihtiyacım var.\n\n```secim\n" + card + "\n```"),
        { data: { type: "hatirlatici", id: "r1", label: "Arabuluculuk başvurusu", dueDate: "2026-01-05", dueTime: "10:00" } },
        done,
      ],
    });
    await ask(page, "Alacaklarım için ne yapmalıyım?");
    const form = page.getByRole("form", { name: "Asistanın soruları" });
    await form.waitFor();
    await expect(lastAnswer(page).innerText()).resolves.not.toContain("secim");
    await expect(lastAnswer(page).innerText()).resolves.toContain("Takvime eklendi: Arabuluculuk başvurusu · Pazartesi, 5 Ocak 2026, 10:00");
    await expect(form.getByRole("radio").count()).resolves.toBe(3);

    await form.getByRole("button", { name: "Cevapları gönder" }).click();
    await expect(form.getByRole("alert").allInnerTexts()).resolves.toEqual(["Bir seçenek işaretleyin", "Bir seçenek işaretleyin"]);
    await form.getByLabel("Son bir yıl içinde").check();
    await form.getByLabel("Kıdem").check();
    await form.getByRole("checkbox", { name: "Diğer, kendiniz yazın" }).check();
    await form.getByRole("textbox").fill("Yıllık izin");
    await app.backend.registerFixture("morun-sohbet", { times: 1, events: [text("Teşekkürler, dilekçe için yeterli."), done] });
    const before = (await app.backend.functionCalls("morun-sohbet")).length;
    await form.getByRole("button", { name: "Cevapları gönder" }).click();
    await form.getByText("Cevabınız gönderildi").waitFor();
    const calls = await app.functionCallsAtLeast("morun-sohbet", before + 1);
    expect(calls.at(-1)!.body.query).toBe(
      "Fesih hangi tarihte yapıldı? Cevabım: Son bir yıl içinde\nHangi alacaklar isteniyor? Cevabım: Kıdem, Yıllık izin",
    );
    await page.getByText("Teşekkürler, dilekçe için yeterli.").waitFor();
  });

  it("refreshes the session when the server asks for a new sign-in", async () => {
    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [{ data: { type: "error", message: "Oturumunuzun süresi doldu.", code: "login_required" } }],
    });
    await ask(page, "Tapu iptali davası nerede açılır?");
    await page.getByText("Oturumunuz yenilendi, lütfen işlemi tekrar deneyin.").waitFor();
    await expect(lastAnswer(page).getByRole("alert").innerText()).resolves.toContain("Oturumunuzun süresi doldu.");
  });

  it("reopens the conversation from the sidebar with the same turns, and moves it to the deleted list and back", async () => {
    const shown = await page.getByTestId("thread").innerText();
    // The turns' rows are written in the background; reload once the last one is final.
    for (let i = 0; i < 100; i++) {
      const open = await serviceSelect(app, `chat_messages?select=id&status=eq.streaming&user_id=eq.${userId}`);
      const count = (await serviceSelect(app, `chat_messages?select=id&user_id=eq.${userId}`)).length;
      if (!open.length && count === (await page.locator('[data-testid="thread"] > *').count()) - 1) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    await page.reload();
    await page.getByTestId("app-root").waitFor();
    await page.getByRole("button", { name: /^Sohbet geçmişi/ }).click();
    const entry = page.locator(".side-item", { hasText: "Davacı" });
    await entry.locator(".side-item__open").click();
    await page.getByTestId("thread").waitFor();
    await page.locator('[data-testid="answer-turn"][data-status="streaming"]').waitFor({ state: "detached" });
    await expect(page.getByTestId("thread").innerText()).resolves.toBe(shown);
    // The conversation on screen folded the sidebar to the rail; its history entry opens it again.
    await page.getByRole("button", { name: /^Sohbet geçmişi/ }).click();

    await entry.getByRole("button", { name: "Sil", exact: true }).click();
    await entry.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Geri", exact: true }).click();
    await page.getByRole("button", { name: /^Son silinenler/ }).click();
    const deleted = page.locator(".side-item", { hasText: "Davacı" });
    await deleted.getByRole("button", { name: "Geri yükle" }).click();
    await deleted.waitFor({ state: "detached" });
    const chats = await serviceSelect(app, `chats?select=deleted_at&user_id=eq.${userId}`);
    expect(chats).toEqual([{ deleted_at: null }]);
  });
  it("answers a counter-argument request with the decisions found against the answer", async () => {
    await app.backend.registerFixture("morun-sohbet", { times: 1, events: [text(`${client.name} için fesih geçerlidir.`), done] });
    await ask(page, `${client.name} için fesih geçerli mi?`);
    await app.backend.registerFixture("morun-counter", {
      times: 1,
      events: [
        { data: { type: "decisions", decisions: [{ court: "yargitay", chamber: "22. HD", case_number: "2019/77", case_date: "2019-05-02" }] } },
        text("Karşı görüşe göre fesih son çare ilkesine aykırıdır."),
        done,
      ],
    });
    await lastAnswer(page).getByRole("button", { name: "Karşı argüman" }).click();
    await page.getByText("Karşı görüşe göre fesih son çare ilkesine aykırıdır.").waitFor();
    await expect(lastAnswer(page).innerText()).resolves.toContain("Yargıtay 22. HD 2019/77 E. 02.05.2019");
    const [call] = await app.functionCallsAtLeast("morun-counter", 1);
    expect(JSON.stringify(call.body)).not.toContain("Yılmaz");
    expect(call.body.question).toMatch(/\[[A-Z_]+_\d+\] için fesih geçerli mi\?/);
  });
  it("completes a deep-research report whose connection dropped with the part the server stored beyond it", async () => {
    const received = "1. Zamanaşımı beş yıldır. ";
    await app.backend.registerFixture("morun-research", {
      times: 1,
      events: [{ data: { type: "plan", items: [{ title: "Mevzuat" }, { title: "İçtihat" }] } }, { data: { type: "step", idx: 0 } }, text(received)],
      cut_after: 3,
    });
    const before = (await app.backend.functionCalls("morun-research")).length;
    await ask(page, "Bu konuyu derinlemesine araştır");
    const calls = await app.functionCallsAtLeast("morun-research", before + 1);
    const body = calls.at(-1)!.body;
    expect(JSON.stringify(body)).not.toContain("Yılmaz");
    await writeRecoveryRow(app, { mesaj_id: String(body.mesajId), user_id: userId, metin: `${received}2. Arabuluculuk süresi zamanaşımını durdurur.` });
    await lastAnswer(page).getByText("2. Arabuluculuk süresi zamanaşımını durdurur.").waitFor({ timeout: 30_000 });
    await expect(lastAnswer(page).getAttribute("data-status")).resolves.toBe("done");
    // Whatever part arrived before the cut is not repeated.
    await expect(lastAnswer(page).innerText()).resolves.toMatch(/^[^]*?1\. Zamanaşımı beş yıldır\.(?![^]*Zamanaşımı beş yıldır)/);
  });

  it("folds the sidebar to the rail while a conversation is on screen and offers the server's suggestions", async () => {
    const root = page.getByTestId("app-root");
    await page.getByRole("button", { name: "Yeni sohbet" }).click();
    await page.locator(".frame.frame--expanded").waitFor();

    await app.backend.registerFixture("morun-sohbet", {
      times: 1,
      events: [
        text("Arabuluculuk işçilik alacaklarında dava şartıdır.", 300),
        { data: { type: "suggest", items: ["Arabuluculuk süresi ne kadar?", { text: "Anlaşamama tutanağı nasıl alınır?" }, "", 7] } },
        done,
      ],
    });
    await ask(page, "İşçilik alacağında arabuluculuk zorunlu mu?");
    await lastAnswer(page).waitFor();
    await expect(root.getAttribute("class")).resolves.not.toContain("frame--expanded");
    await page.locator('[data-testid="answer-turn"][data-status="done"]').last().waitFor();

    const offered = lastAnswer(page).getByRole("group", { name: "Önerilen sorular" }).getByRole("button");
    await expect(offered.allInnerTexts()).resolves.toEqual(["Arabuluculuk süresi ne kadar?", "Anlaşamama tutanağı nasıl alınır?"]);
    await page.screenshot({ path: `${repoRoot}/build/e2e/suggestions.png` });
    await app.backend.registerFixture("morun-sohbet", { times: 1, events: [text("Üç hafta, zorunlu hâllerde bir hafta uzar."), done] });
    const before = (await app.backend.functionCalls("morun-sohbet")).length;
    await offered.first().click();
    await page.getByTestId("question-turn").last().getByText("Arabuluculuk süresi ne kadar?").waitFor();
    const calls = await app.functionCallsAtLeast("morun-sohbet", before + 1);
    expect(calls.at(-1)!.body.query).toContain("Arabuluculuk süresi ne kadar?");
  });
});
