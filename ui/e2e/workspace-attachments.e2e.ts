// Documents dropped on the assistant workspace, end to end: the real host serving the built
// interface, headless Chromium and the local backend answering the language-model functions from
// scripted fixtures. A scanned PDF (ImageMagick raster, read by the on-device Turkish OCR) and a DOCX
// made by LibreOffice are dropped outside the composer; both become chips, a question carries their
// blocks with the personal data masked, and the served petition gets its deadline card.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fixtureBytes, makeFixtures } from "../src/documents/intake/testing/fixtures";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const person = { name: "Ahmet Yılmaz", tckn: "10000000146" };
const ocrNote = "taranmış belge: metin tanımayla okundu, karakter/rakam okuma hatası olabilir";
const files = [
  { name: "tarama.pdf", type: "application/pdf" },
  { name: "teblig.docx", type: "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
];

// What the scan function would answer for the masked petition: placeholders in its texts.
const scanAnswer = {
  isLegalDocument: true,
  ruleIds: ["hmk-cevap"],
  docType: "Dava dilekçesi",
  startDate: "2026-10-15",
  startDateLabel: "Tebliğ tarihi",
  confidence: "low",
  court: "İstanbul 3. Asliye Hukuk Mahkemesi",
  caseNumber: "2026/123 E.",
  notes: ["Dilekçe [DAVACI_1] adına verilmiştir."],
};

const reply = (delta: string) => ({ events: [{ data: { type: "text", delta } }, { data: { type: "done" } }], times: 1 });

/** Drops the files on an element of the workspace the way a file manager does. */
async function drop(page: Page, target: string, dropped: typeof files) {
  const payload = dropped.map((f) => ({ ...f, bytes: Array.from(fixtureBytes(f.name)) }));
  const dataTransfer = await page.evaluateHandle((list) => {
    const transfer = new DataTransfer();
    for (const f of list) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name, { type: f.type }));
    return transfer;
  }, payload);
  await page.dispatchEvent(target, "dragenter", { dataTransfer });
  await page.dispatchEvent(target, "dragover", { dataTransfer });
  await page.dispatchEvent(target, "drop", { dataTransfer });
}

async function ask(page: Page, question: string) {
  const input = page.getByRole("textbox", { name: "Soru" });
  await input.fill(question);
  await input.press("Enter");
}

describe("documents on the assistant workspace", () => {
  let app: AppDriver;
  let page: Page;

  beforeAll(async () => {
    makeFixtures();
    app = await AppDriver.start();
    await app.browser.context.addInitScript(() => localStorage.setItem("doravek.geribildirim.gosterildi.v1", "1"));
    page = await app.open();
    await page.setViewportSize({ width: 1280, height: 900 });
    await app.signUpAndEnter(page, uniqueEmail("ekler"));
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("a scan and a Word file dropped anywhere become chips, get their deadline card, and go masked with the question", async () => {
    await app.backend.registerFixture("morun-sure-tara", { json: scanAnswer });
    mkdirSync(`${repoRoot}/build/e2e`, { recursive: true });
    // The attachment area loads after the workspace; files dropped before it is there are not taken.
    await page.getByRole("button", { name: "Belge ekle" }).waitFor();
    await drop(page, ".workspace__title", files);
    // While the scan is recognised on this machine the composer says so.
    await page.locator(".attachments__progress", { hasText: /cihazda/ }).waitFor();
    await page.screenshot({ path: `${repoRoot}/build/e2e/workspace-attachments-reading.png` });

    const chips = page.getByTestId("attachment-chip");
    await expect.poll(() => chips.count(), { timeout: 90_000 }).toBe(2);
    await expect(chips.nth(0).innerText()).resolves.toMatch(/^tarama\.pdf\s+\d+ KB · 2 sayfa/);
    // A Word file has no page count: its chip shows the size alone.
    await expect(chips.nth(1).innerText()).resolves.toMatch(/^teblig\.docx\s+\d+ KB\s+×$/);
    await expect(page.getByTestId("attachments").innerText()).resolves.toContain("2 belge");

    // Only the petition is long enough to scan; it leaves masked and the card shows the last day:
    // 15.10.2026 + 2 weeks = 29.10.2026, Cumhuriyet Bayramı, so Friday 30.10.2026.
    const card = page.getByTestId("deadline-scan-card");
    await card.waitFor();
    const [scanCall, ...moreScans] = await app.functionCallsAtLeast("morun-sure-tara", 1);
    expect(moreScans).toEqual([]);
    const scanned = scanCall.body as { text: string; fileName: string };
    expect(scanned.text).not.toContain(person.name);
    expect(scanned.text).not.toContain(person.tckn);
    expect(scanned.fileName).toBe("teblig.docx");
    const cardText = await card.innerText();
    expect(cardText).toContain("Son gün: 30.10.2026");
    expect(cardText).toContain("tarihi doğrulayın");
    expect(cardText).toContain(`Dilekçe ${person.name} adına verilmiştir.`);

    await page.screenshot({ path: `${repoRoot}/build/e2e/workspace-attachments.png`, fullPage: true });

    await app.backend.registerFixture("morun-sohbet", reply("Cevap süresi iki haftadır."));
    const question = "Ekteki belgelere göre cevap süresi ne zaman doluyor?";
    await ask(page, question);
    const [call] = await app.functionCallsAtLeast("morun-sohbet", 1);
    const query = String(call.body.query);
    const wire = JSON.stringify(call.body);
    expect(wire).not.toContain(person.name);
    expect(wire).not.toContain(person.tckn);
    expect(query.startsWith(`${question}\n\n[Ek doküman 1/2: tarama.pdf, 2 sayfa, ${ocrNote}]:\n`)).toBe(true);
    // The scan was read by OCR on this machine: its recognised words are the block's text.
    const scanBlock = query.slice(query.indexOf("]:\n") + 3, query.indexOf("\n\n[Ek doküman 2/2"));
    expect(scanBlock).toMatch(/^TARANMIS D[İI]LEKCE\n\nTARANMIS D[İI]LEKCE$/);
    expect(query).toContain(
      [
        "\n\n[Ek doküman 2/2: teblig.docx]:",
        "İSTANBUL 3. ASLİYE HUKUK MAHKEMESİ",
        "",
        "Dosya No: [DOSYA_NO_1] Esas",
        "",
        "Davacı [DAVACI_1] (T.C. kimlik no [TCKN_1]) vekili tarafından açılan alacak davasında dava dilekçesi davalıya 15.10.2026 tarihinde tebliğ edilmiştir.",
        "",
        "Davalı iki hafta içinde cevap dilekçesi vermelidir; süresinde cevap vermeyen davalı, davacının iddialarını inkâr etmiş sayılır.",
        "",
        "[Not:",
      ].join("\n"),
    );
    expect(query.endsWith("[Not: yukarıdaki 2 ek belge aynı uyuşmazlığın parçalarıdır; aralarındaki süreç ilişkisini (dava dilekçesi, cevap, bilirkişi raporu, ara karar vb.) gözeterek birlikte değerlendirin.]")).toBe(true);

    // Sent: the chips go, the question names its attachments, the card stays.
    await page.locator('[data-testid="answer-turn"][data-status="done"]').waitFor();
    await expect(chips.count()).resolves.toBe(0);
    await expect(page.locator(".turn__attachments").innerText()).resolves.toBe("tarama.pdf, teblig.docx");
    await expect(card.isVisible()).resolves.toBe(true);

    // The next question carries them again as documents of earlier messages.
    await app.backend.registerFixture("morun-sohbet", reply("Süre 30.10.2026 günü doluyor."));
    await ask(page, "Son gün hangi tarih?");
    const [, second] = await app.functionCallsAtLeast("morun-sohbet", 2);
    const again = String(second.body.query);
    expect(again).toContain(`[Ek doküman 1/2: tarama.pdf, 2 sayfa, ${ocrNote}, önceki bir mesajda eklendi]:\n`);
    expect(again).toContain("[Ek doküman 2/2: teblig.docx, önceki bir mesajda eklendi]:\n");
    expect(again).toContain("[Not: bu 2 belge sohbetin önceki mesajlarında eklendi");
    expect(JSON.stringify(second.body)).not.toContain(person.tckn);
    await expect(page.locator(".turn__attachments").count()).resolves.toBe(1);
    await page.locator('[data-testid="answer-turn"][data-status="done"]').nth(1).waitFor();
    await page.screenshot({ path: `${repoRoot}/build/e2e/workspace-attachments-chat.png` });
  });

  it("taking a document out takes its card away; dropped again it goes first, before the earlier one", async () => {
    const chips = page.getByTestId("attachment-chip");
    const card = page.getByTestId("deadline-scan-card");
    // Sent earlier and dropped again: offered with the next message once more.
    await drop(page, ".workspace__scroll", [files[1]]);
    await expect.poll(() => chips.count()).toBe(1);
    await expect(chips.first().innerText()).resolves.toMatch(/^teblig\.docx/);
    await page.getByRole("button", { name: "teblig.docx kaldır" }).click();
    await card.waitFor({ state: "detached" });
    await expect(chips.count()).resolves.toBe(0);

    await drop(page, ".workspace__scroll", [files[1]]);
    await expect.poll(() => chips.count()).toBe(1);
    // The same text was scanned in this session: the card comes back from the cache.
    await card.waitFor();
    expect(await app.backend.functionCalls("morun-sure-tara")).toHaveLength(1);

    await app.backend.registerFixture("morun-sohbet", reply("Tamam."));
    await ask(page, "Cevap dilekçesinde neye dikkat edeyim?");
    const calls = await app.functionCallsAtLeast("morun-sohbet", 3);
    const query = String(calls[2].body.query);
    expect(query).toContain("Cevap dilekçesinde neye dikkat edeyim?\n\n[Ek doküman 1/2: teblig.docx]:\nİSTANBUL");
    expect(query).toContain(`\n\n[Ek doküman 2/2: tarama.pdf, 2 sayfa, ${ocrNote}, önceki bir mesajda eklendi]:\n`);
    expect(query.endsWith("[Not: önce bu mesajla eklenen belgeler, sonra önceki mesajlarda eklenen belgeler geliyor. Önceki belgeler başka bir konuya ait olabilir; yalnız soruyla ilgiliyse kullanın.]")).toBe(true);
    await page.locator('[data-testid="answer-turn"][data-status="done"]').nth(2).waitFor();
  });

  it("a reopened conversation brings its documents back as sent, from the backend when the device has none", async () => {
    let stored: { files: { name: string; gonderildi?: boolean; text: string }[] }[] = [];
    for (let i = 0; i < 100 && !stored.length; i++) {
      const response = await fetch(`${app.backend.url}/rest/v1/sohbet_ekleri?select=files`, {
        headers: { Authorization: `Bearer ${app.backend.serviceKey}`, apikey: app.backend.anonKey },
      });
      stored = (await response.json()) as typeof stored;
      if (!stored.length) await new Promise((r) => setTimeout(r, 100));
    }
    expect(stored[0].files.map((f) => [f.name, f.gonderildi])).toEqual([
      ["tarama.pdf", true],
      ["teblig.docx", true],
    ]);

    // A fresh start on a machine that no longer holds them.
    await page.evaluate(() => new Promise((resolve) => { const r = indexedDB.deleteDatabase("doravek-sohbet-ekleri"); r.onsuccess = r.onerror = r.onblocked = resolve; }));
    await page.reload();
    await page.getByTestId("app-root").waitFor();
    await page.getByRole("button", { name: /^Sohbet geçmişi/ }).click();
    await page.locator(".side-item", { hasText: "Ekteki belgelere" }).locator(".side-item__open").click();
    await page.getByTestId("thread").waitFor();
    // Back in the list, though sent: no chip for either.
    await page.locator('[data-testid="attachments"][data-documents="2"]').waitFor();

    await app.backend.registerFixture("morun-sohbet", reply("Evet."));
    await ask(page, "Tebliğ tarihi kesin mi?");
    const query = String((await app.functionCallsAtLeast("morun-sohbet", 4))[3].body.query);
    expect(query).toContain(`[Ek doküman 1/2: tarama.pdf, 2 sayfa, ${ocrNote}, önceki bir mesajda eklendi]:\n`);
    expect(query).toContain("[Ek doküman 2/2: teblig.docx, önceki bir mesajda eklendi]:\n");
    expect(query).not.toContain(person.tckn);
    await expect(page.getByTestId("attachment-chip").count()).resolves.toBe(0);
    await expect(page.getByText("bu cihazda artık ekli değil").count()).resolves.toBe(0);
    // They were scanned when first attached: no second scan.
    expect(await app.backend.functionCalls("morun-sure-tara")).toHaveLength(1);
  });
});
