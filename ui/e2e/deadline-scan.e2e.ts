// The document deadline scan in Chromium against the local backend: the request leaves masked,
// the scripted answer comes back restored, and the card shows the last day the engine computed.
// A test page served by Vite mounts the real scan trigger and card alone
// (ui/e2e/pages/deadline-scan.html), so that texts, the session cache and the failure cases can be
// driven directly; workspace-attachments.e2e.ts reaches the same card through dropped files. The
// same server serves the application itself, whose boot loads the reference data.
import { createServer as createNetServer } from "node:net";
import { createClient } from "@supabase/supabase-js";
import react from "@vitejs/plugin-react";
import type { Page } from "playwright-core";
import { type ViteDevServer, createServer } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { BrowserDriver } from "./harness/browser";
import { repoRoot } from "./harness/paths";

interface LocalBackend {
  url: string;
  anonKey: string;
  serviceKey: string;
  registerFixture(name: string, spec: object): Promise<unknown>;
  clearFixtures(name?: string): Promise<unknown>;
  functionCalls(name?: string): Promise<{ name: string; body: Record<string, unknown> }[]>;
  stop(): Promise<void>;
}

const fn = "morun-sure-tara";
const password = "Sifre1234";
const email = `sure.${Date.now().toString(36)}@ornek-buro.com.tr`;

const petition = [
  "İSTANBUL 3. ASLİYE HUKUK MAHKEMESİ",
  "Dosya No: 2026/123 Esas",
  "Davacı Ayşe Yılmaz vekili Av. Mehmet Demir tarafından açılan alacak davasında dava dilekçesi",
  "davalıya 15.10.2026 tarihinde tebliğ edilmiştir. Davalı iki hafta içinde cevap dilekçesi vermelidir.",
].join("\n");

// What the scan function would answer for the masked petition: placeholders in its texts, one
// rule id that is not in the table.
const answer = {
  isLegalDocument: true,
  ruleIds: ["hmk-cevap", "uydurma-kural"],
  docType: "Dava dilekçesi",
  startDate: "2026-10-15",
  startDateLabel: "Tebliğ tarihi",
  confidence: "high",
  court: "İstanbul 3. Asliye Hukuk Mahkemesi",
  caseNumber: "[DOSYA_NO_1] E.",
  notes: ["Dilekçe [DAVACI_1] adına [AVUKAT_1] tarafından verilmiştir."],
};

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createNetServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

describe("document deadline scan", () => {
  let backend: LocalBackend;
  let vite: ViteDevServer;
  let browser: BrowserDriver;
  let pageUrl: string;

  beforeAll(async () => {
    const { startLocalBackend } = (await import(`${repoRoot}/backend/testing/local-backend.mjs`)) as {
      startLocalBackend(): Promise<LocalBackend>;
    };
    backend = await startLocalBackend();
    const admin = createClient(backend.url, backend.serviceKey, {
      auth: { persistSession: false, autoRefreshToken: false },
      realtime: { transport: WebSocket as never },
    });
    const created = await admin.auth.admin.createUser({ email, password, email_confirm: true });
    if (created.error) throw created.error;
    const port = await freePort();
    vite = await createServer({
      root: `${repoRoot}/ui`,
      configFile: false,
      plugins: [react()],
      logLevel: "error",
      server: { host: "127.0.0.1", port, strictPort: true, hmr: false },
    });
    await vite.listen();
    pageUrl = `http://127.0.0.1:${port}/e2e/pages/deadline-scan.html?bugun=2026-12-15`;
    browser = await BrowserDriver.launch();
  });

  afterAll(async () => {
    await browser?.close();
    await vite?.close();
    await backend?.stop();
  });

  async function openPage(): Promise<Page> {
    const page = await browser.browserPage();
    await page.addInitScript(
      ({ url, anonKey }) => localStorage.setItem("doravek.backend.v1", JSON.stringify({ url, anonKey })),
      { url: backend.url, anonKey: backend.anonKey },
    );
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.deadlineScanPage !== undefined, null, { timeout: 60_000 });
    return page;
  }

  const attach = (page: Page, name: string, text: string) =>
    page.evaluate(([n, t]) => window.deadlineScanPage!.attach({ name: n, text: t }), [name, text] as const);

  it("sends nothing without a session", async () => {
    const page = await openPage();
    const result = await page.evaluate((t) => window.deadlineScanPage!.scan({ name: "a.pdf", text: t }), petition);
    expect(result.found).toBe(false);
    expect(await backend.functionCalls(fn)).toEqual([]);
    await page.close();
  });

  it("masks the request, restores the answer and shows the computed last day; a second scan is served from the cache", async () => {
    await backend.registerFixture(fn, { json: answer });
    const page = await openPage();
    await page.evaluate(([e, p]) => window.deadlineScanPage!.signIn(e, p), [email, password] as const);

    // Too short to be worth scanning: no call.
    await attach(page, "kisa.txt", "x".repeat(199));
    await attach(page, "Ayşe Yılmaz - dava dilekçesi.pdf", petition);
    const card = page.getByTestId("deadline-scan-card");
    await card.waitFor();

    const calls = await backend.functionCalls(fn);
    expect(calls).toHaveLength(1);
    const body = calls[0].body as { text: string; fileName: string; rules: { id: string }[] };
    expect(body.text).not.toContain("Ayşe");
    expect(body.text).not.toContain("Mehmet Demir");
    expect(body.text).toContain("Davacı [DAVACI_1] vekili Av. [AVUKAT_1]");
    expect(body.fileName).toBe("[DAVACI_1] - dava dilekçesi.pdf");
    expect(body.rules).toHaveLength(44);
    expect(body.rules[0]).toEqual({
      id: "hmk-cevap",
      name: "Cevap dilekçesi süresi",
      category: "HMK",
      legalRef: "HMK m.127",
      startEvent: "Dava dilekçesinin tebliğinden",
    });

    const text = await card.innerText();
    // 15.10.2026 + 2 weeks = 29.10.2026, Cumhuriyet Bayramı: the last day is Friday 30.10.2026.
    expect(text).toContain("Cevap dilekçesi süresi");
    expect(text).toContain("Son gün: 30.10.2026");
    expect(text).toContain("süre geçmiş");
    expect(text).toContain("Süresi geçmiş görünen kalemler var.");
    expect(text).toContain("Dilekçe Ayşe Yılmaz adına Mehmet Demir tarafından verilmiştir.");
    expect(text).toContain("2026/123 E.");
    expect(text).not.toContain("[");
    expect(text).not.toContain("Takvime göre son gün");
    expect(text).toContain("Süreler tebliğ tarihi esas alınarak hesaplanır, sorumluluk doğurmaz. Doğrulayın.");
    await expect(card.locator("li[data-rule]").count()).resolves.toBe(1);
    await expect(card.getByLabel("Tebliğ tarihi").inputValue()).resolves.toBe("2026-10-15");

    // Another start date recomputes: 10.12.2026 + 2 weeks = Thursday 24.12.2026.
    await card.getByLabel("Tebliğ tarihi").fill("2026-12-10");
    await expect(card.innerText()).resolves.toContain("Son gün: 24.12.2026");
    await expect(card.innerText()).resolves.toContain("9 gün kaldı");
    await card.getByLabel("Tebliğ tarihi").fill("");
    await expect(card.innerText()).resolves.toContain("tarih girilince hesaplanır");
    await expect(card.getByRole("checkbox").isDisabled()).resolves.toBe(true);

    // The same text again, in this page and after a reload of the tab: the session cache answers.
    const again = await page.evaluate((t) => window.deadlineScanPage!.scan({ name: "kopya.pdf", text: t }), petition);
    expect(again.deadlines[0].dueDate).toBe("2026-10-30");
    await page.reload();
    await page.waitForFunction(() => window.deadlineScanPage !== undefined);
    await attach(page, "kopya.pdf", petition);
    await page.getByTestId("deadline-scan-card").waitFor();
    expect(await backend.functionCalls(fn)).toHaveLength(1);
    await page.close();
  });

  it("the application loads the reference data at boot and caches the backend's tables once signed in", async () => {
    // The test page shares the application's origin, so its sign-in is the application's session.
    const page = await openPage();
    await page.evaluate(([e, p]) => window.deadlineScanPage!.signIn(e, p), [email, password] as const);
    await page.evaluate(() => {
      localStorage.setItem("velmira.disclaimerAccepted.v1", "1");
      localStorage.setItem("morun.legal_data.v1", "{}");
      localStorage.removeItem("morun.legal_data.v2");
    });
    await page.goto(new URL("/", pageUrl).href);
    await page.getByTestId("app-root").waitFor({ timeout: 60_000 });
    await page.waitForFunction(() => localStorage.getItem("morun.legal_data.v2") !== null, null, { timeout: 30_000 });
    const cache = JSON.parse((await page.evaluate(() => localStorage.getItem("morun.legal_data.v2")))!);
    expect(cache.fetchedAt).toBeGreaterThan(0);
    expect(cache.holidays).toContainEqual({ date: "2026-10-28", name: "Cumhuriyet Bayramı arefesi", half: true });
    expect(cache.unverified).toEqual({ fees: true, aaut: true, labor: true });
    expect(await page.evaluate(() => localStorage.getItem("morun.legal_data.v1"))).toBeNull();
    await page.close();
  });

  it("gives the backend's document type and notes, without a card, when no known rule is named", async () => {
    await backend.clearFixtures(fn);
    await backend.registerFixture(fn, {
      json: { isLegalDocument: true, ruleIds: ["uydurma-kural"], docType: "Bilirkişi raporu", notes: ["Süre bulunamadı."] },
    });
    const page = await openPage();
    await page.evaluate(([e, p]) => window.deadlineScanPage!.signIn(e, p), [email, password] as const);
    const other = petition.replace("alacak davasında", "tazminat davasında");
    const result = await page.evaluate((t) => window.deadlineScanPage!.scan({ name: "rapor.pdf", text: t }), other);
    expect(result).toMatchObject({ found: false, docType: "Bilirkişi raporu", notes: ["Süre bulunamadı."], deadlines: [] });
    await page.close();
  });
});
