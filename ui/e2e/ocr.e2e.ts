// On-device OCR in headless Chromium, on a page of the real host: the Turkish model is the one the
// host embeds and serves at /tessdata, and the host's content-security policy applies to the page.
// The dispatcher module, the engine's worker script and its compiled core are built by Vite from
// the interface's own configuration and served under a path of the host's origin, as intake's test
// does, because the application does not reach OCR without a signed-in session. No session means
// masking is on, so every call here must stay on the device.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { BrowserDriver } from "./harness/browser";
import { HostDriver } from "./harness/host";
import { modelKaynagi } from "../src/documents/ocr/modelAsset";

const ui = resolve(__dirname, "..");
const out = join(tmpdir(), "doravek-ocr-e2e-build");
const base = "/__ocr_e2e/";
const types: Record<string, string> = { ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm" };
const font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

const petition = [
  "İSTANBUL 3. İŞ MAHKEMESİ'NE",
  "Davacı müvekkilimizin çalışma gücü kaybına ilişkin",
  "bilirkişi raporu dosyaya sunulmuştur.",
  "Kıdem tazminatının ödenmesine karar verilmesini",
  "saygılarımızla arz ve talep ederiz.",
].join("\n");
const second = "Gereğinin yapılması için dilekçemiz ektedir.";
// What the recogniser makes of a percent sign, printed as such: the repair must put it back.
const misread = "Davacının maluliyet oranı 9625 olarak belirlenmiştir.";
// Words that each carry one of the letters a model without Turkish reads wrong.
const words = ["İSTANBUL", "İŞ", "müvekkilimizin", "çalışma", "gücü", "ilişkin", "bilirkişi", "sunulmuştur", "ödenmesine", "saygılarımızla"];

/** A page image as intake makes it: base64 JPEG without the data-URL prefix. */
function renderPage(text: string, dir: string, name: string): { data: string; mime: "image/jpeg" } {
  const path = join(dir, name + ".jpg");
  execFileSync("convert", ["-size", "1200x700", "xc:white", "-font", font, "-pointsize", "34", "-fill", "black", "-annotate", "+60+90", text, "-quality", "85", path]);
  return { data: readFileSync(path).toString("base64"), mime: "image/jpeg" };
}

let built: Promise<string> | undefined;

/** Builds the test entry once per run; the entry's file name under `base`. */
function buildEntry(): Promise<string> {
  built ??= build({
    configFile: join(ui, "vite.config.ts"),
    root: ui,
    base,
    logLevel: "warn",
    build: { outDir: out, emptyOutDir: true, manifest: true, rollupOptions: { input: join(ui, "e2e/ocr/entry.ts") } },
  }).then(() => {
    const manifest = JSON.parse(readFileSync(join(out, ".vite/manifest.json"), "utf8")) as Record<string, { file: string }>;
    return manifest["e2e/ocr/entry.ts"].file;
  });
  return built;
}

/** Serves the built entry and its assets under `base` of the host's origin, then loads it. */
async function loadEntry(page: Page, origin: string): Promise<void> {
  const entry = await buildEntry();
  await page.context().route(`${origin}${base}**`, async (route) => {
    const path = join(out, new URL(route.request().url()).pathname.slice(base.length));
    if (!existsSync(path)) return route.fulfill({ status: 404 });
    await route.fulfill({ body: readFileSync(path), contentType: types[extname(path)] ?? "application/octet-stream" });
  });
  // A string, so the test runner does not rewrite the page's own import().
  await page.evaluate(`import(${JSON.stringify(base + entry)})`);
}

interface Call {
  text?: string;
  error?: string;
  states: ({ sayfa: number; toplam: number; cihaz: boolean } | null)[];
  heard: ({ sayfa: number; toplam: number; cihaz: boolean } | null)[];
  after: unknown;
  cihaz: boolean;
}

function recogniseIn(page: Page, images: object[]): Promise<Call> {
  return page.evaluate(async (images) => {
    const ocr = window.__ocr;
    const states: Call["states"] = [];
    const heard: Call["heard"] = [];
    const stop = ocr.ocrDurumunuDinle((state) => heard.push(state));
    try {
      const text = await ocr.ocrPages(images as never, (state) => states.push(state));
      return { text, states, heard, after: ocr.ocrDurumuOku(), cihaz: ocr.sonOcrCihazdaMi() };
    } catch (error) {
      return { error: (error as Error).message, states, heard, after: ocr.ocrDurumuOku(), cihaz: ocr.sonOcrCihazdaMi() };
    } finally {
      stop();
    }
  }, images);
}

describe("on-device OCR in Chromium", () => {
  let host: HostDriver;
  let browser: BrowserDriver;
  let page: Page;
  const offOrigin: string[] = [];
  const modelRequests: string[] = [];
  let pages: { first: { data: string; mime: "image/jpeg" }; second: { data: string; mime: "image/jpeg" }; blank: { data: string; mime: "image/jpeg" }; misread: { data: string; mime: "image/jpeg" } };

  beforeAll(async () => {
    const dir = mkdtempSync(join(tmpdir(), "doravek-ocr-"));
    pages = { first: renderPage(petition, dir, "first"), second: renderPage(second, dir, "second"), blank: renderPage(" ", dir, "blank"), misread: renderPage(misread, dir, "misread") };
    host = await HostDriver.start();
    browser = await BrowserDriver.launch();
    page = await browser.browserPage();
    page.context().on("request", (request) => {
      if (!request.url().startsWith(host.origin) && !request.url().startsWith("data:")) offOrigin.push(request.url());
      if (request.url().includes("/tessdata/")) modelRequests.push(request.url());
    });
    if (process.env.DORAVEK_E2E_DEBUG) {
      page.on("console", (m) => console.log("[page]", m.text()));
      page.context().on("request", (r) => console.log("[req]", r.url().slice(0, 120)));
      page.context().on("requestfailed", (r) => console.log("[failed]", r.url().slice(0, 120), r.failure()?.errorText));
    }
    await page.goto(host.origin + "/yukle");
    await loadEntry(page, host.origin);
  });
  afterAll(async () => {
    await browser?.close();
    expect(await host?.stop()).toBe(0);
  });

  const recognise = (images: object[]) => recogniseIn(page, images);

  it("fails with the on-device message while the model cannot load, and creates the worker again, once for concurrent callers", async () => {
    await page.context().route(`${host.origin}/tessdata/**`, (route) => route.abort());
    const failed = await recognise([pages.second]);
    await page.context().unroute(`${host.origin}/tessdata/**`);
    expect(failed.error).toBe(
      "Taranmış belge cihazda okunamadı. Kişisel veri maskesi açıkken görüntü buluta gönderilmez; tekrar deneyin ya da Ayarlar > Verilerim bölümünden maskeyi kapatıp bulut OCR kullanın.",
    );
    expect(failed.states.at(-1)).toBeNull();
    expect(failed.after).toBeNull();
    expect(failed.cihaz).toBe(true);

    const [again, alongside] = await Promise.all([recognise([pages.second]), recognise([pages.second])]);
    expect(again.error).toBeUndefined();
    expect(again.text).toContain("dilekçemiz");
    expect(alongside.text).toBe(again.text);
    // One load for the failed creation, one for the creation both callers shared.
    expect(modelRequests).toEqual([`${host.origin}/tessdata/tur.traineddata.gz`, `${host.origin}/tessdata/tur.traineddata.gz`]);
  });

  it("reads a page of Turkish legal text with the Turkish letters right", async () => {
    const call = await recognise([pages.first]);
    expect(call.error).toBeUndefined();
    for (const word of words) expect(call.text).toContain(word);
    expect(call.cihaz).toBe(true);
  });

  it("puts back a percent sign read as digits", async () => {
    const call = await recognise([pages.misread]);
    expect(call.text).toContain("maluliyet oranı %25 olarak");
  });

  it("reports each page, drops empty pages and joins the rest with a blank line", async () => {
    const call = await recognise([pages.second, pages.blank, pages.second]);
    expect(call.states).toEqual([
      { sayfa: 0, toplam: 3, cihaz: true },
      { sayfa: 1, toplam: 3, cihaz: true },
      { sayfa: 2, toplam: 3, cihaz: true },
      { sayfa: 3, toplam: 3, cihaz: true },
      null,
    ]);
    expect(call.heard).toEqual(call.states);
    expect(call.after).toBeNull();
    const [one, two, ...rest] = call.text!.split("\n\n");
    expect(rest).toEqual([]);
    expect(one).toBe(two);
    expect(one).toBe(one.trim());
    expect(one).toContain("Gereğinin");
  });

  it("fails on a broken image with the on-device message and still reads the next document", async () => {
    const broken = await recognise([{ data: Buffer.from("not an image").toString("base64"), mime: "image/jpeg" }]);
    expect(broken.error).toMatch(/^Taranmış belge cihazda okunamadı\./);
    expect(broken.after).toBeNull();
    const next = await recognise([pages.second]);
    expect(next.text).toContain("dilekçemiz");
  });

  it("serves the model as a gzip file from the host", async () => {
    const response = await fetch(`${host.origin}/tessdata/tur.traineddata.gz`);
    expect(response.status).toBe(200);
    expect(response.headers.get("content-type")).toBe("application/gzip");
    const bytes = new Uint8Array(await response.arrayBuffer());
    expect([bytes[0], bytes[1]]).toEqual([0x1f, 0x8b]);
    expect(bytes.length).toBe(readFileSync(modelKaynagi()).length);
  });

  it("sends nothing off the machine, the model included", () => {
    expect(offOrigin).toEqual([]);
  });
});

// With masking switched off the images go to the backend's OCR function, which the local backend
// answers from fixtures; the user signs in through the real sign-in screen.
describe("OCR through the backend with masking off", () => {
  let app: AppDriver;
  let page: Page;
  const password = "Dilekçe2026";
  const images = [
    { data: Buffer.from("birinci").toString("base64"), mime: "image/jpeg" },
    { data: Buffer.from("ikinci").toString("base64"), mime: "image/jpeg" },
  ];

  beforeAll(async () => {
    app = await AppDriver.start();
    const email = uniqueEmail("ocr");
    const response = await fetch(`${app.backend.url}/auth/v1/admin/users`, {
      method: "POST",
      headers: { Authorization: `Bearer ${app.backend.serviceKey}`, apikey: app.backend.serviceKey, "Content-Type": "application/json" },
      body: JSON.stringify({ email, password, email_confirm: true, user_metadata: { full_name: "Ayşe Kaya", pii_mask: false } }),
    });
    if (!response.ok) throw new Error(`user: ${response.status} ${await response.text()}`);
    page = await app.open();
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Şifre", { exact: true }).fill(password);
    await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
    await loadEntry(page, app.host.origin);
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("sends all images in one call and returns the answer's text unchanged", async () => {
    await app.backend.registerFixture("morun-ocr", { times: 1, json: { text: "  SAYFA 96 TL\n\nİKİNCİ  " } });
    const call = await recogniseIn(page, images);
    expect(call.text).toBe("  SAYFA 96 TL\n\nİKİNCİ  ");
    expect(call.states).toEqual([{ sayfa: 0, toplam: 2, cihaz: false }, null]);
    expect(call.heard).toEqual(call.states);
    expect(call.cihaz).toBe(false);
    const calls = (await app.backend.functionCalls("morun-ocr")) as { body: unknown }[];
    expect(calls.map((c) => c.body)).toEqual([{ images }]);
  });

  it.each([
    ["a failing function", { status: 500, json: { error: "iç hata" } }, "Taranmış belge okunamadı (metin tanıma başarısız). Giriş yaptığınızdan emin olun ve tekrar deneyin."],
    ["an answer with an error", { json: { error: "Görüntü çözülemedi." } }, "Görüntü çözülemedi."],
    ["an answer without text", { json: {} }, "Belgeden metin okunamadı."],
  ])("fails on %s with the right message and clears the progress", async (_case, fixture, message) => {
    await app.backend.registerFixture("morun-ocr", { times: 1, ...fixture });
    const call = await recogniseIn(page, images);
    expect(call.error).toBe(message);
    expect(call.after).toBeNull();
    expect(call.states.at(-1)).toBeNull();
  });
});

declare global {
  interface Window {
    __ocr: typeof import("../src/documents/ocr");
  }
}
