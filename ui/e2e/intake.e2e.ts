// Document intake in headless Chromium, on a page of the real host (its content-security policy
// applies): the PDF renderer with its worker, canvases and JPEG encoding need a browser. The intake
// module is built by Vite from the interface's own configuration and served under a path of the
// host's origin, since the workspace that loads it in the app needs a signed-in session.
//
// Recognition itself is tested in ocr.e2e.ts. Here, where a test needs recognised text or a failed
// recognition, the OCR dispatcher is replaced by a recorder that keeps the page images it was sent
// and answers a fixed text (or fails with a fixed message), so the pages can be inspected.
import { existsSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BrowserDriver } from "./harness/browser";
import { HostDriver } from "./harness/host";
import { fixtureBytes, makeFixtures } from "../src/documents/intake/testing/fixtures";

const ui = resolve(__dirname, "..");
const out = join(tmpdir(), "doravek-intake-e2e-build");
const base = "/__intake_e2e/";
const deviceFailure = "Taranmış belge cihazda okunamadı. Lütfen tekrar deneyin.";
const types: Record<string, string> = { ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm" };

interface Sent {
  count: number;
  sizes: [number, number][];
  jpeg: boolean;
  /** Share of dark pixels in the call's first image: 0 means a blank page was sent. */
  ink: number;
}

describe("document intake in Chromium", () => {
  let host: HostDriver;
  let browser: BrowserDriver;
  let page: Page;

  beforeAll(async () => {
    makeFixtures();
    await build({
      configFile: join(ui, "vite.config.ts"),
      root: ui,
      base,
      logLevel: "warn",
      build: { outDir: out, emptyOutDir: true, manifest: true, rollupOptions: { input: join(ui, "e2e/intake/entry.tsx") } },
    });
    const manifest = JSON.parse(readFileSync(join(out, ".vite/manifest.json"), "utf8")) as Record<string, { file: string }>;
    const entry = manifest["e2e/intake/entry.tsx"].file;

    host = await HostDriver.start();
    browser = await BrowserDriver.launch();
    page = await browser.browserPage();
    await page.route(`${host.origin}${base}**`, async (route) => {
      const path = join(out, new URL(route.request().url()).pathname.slice(base.length));
      if (!existsSync(path)) return route.fulfill({ status: 404 });
      await route.fulfill({ body: readFileSync(path), contentType: types[extname(path)] ?? "application/octet-stream" });
    });
    await page.goto(host.origin + "/yukle");
    // A string, so the test runner does not rewrite the page's own import().
    await page.evaluate(`import(${JSON.stringify(base + entry)}).then(() => window.__intake.loadEngine())`);
  });
  afterAll(async () => {
    await browser?.close();
    expect(await host?.stop()).toBe(0);
  });

  /**
   * Reads a fixture in the page. `ocr`: the recorder's answer, or `{failure}` for a recognition that
   * fails with that message; absent, the real dispatcher stays.
   */
  async function read(name: string, options: object = {}, ocr?: string | { failure: string }, as = name) {
    const bytes = Array.from(fixtureBytes(name));
    return page.evaluate(
      async ({ bytes, as, options, ocr }) => {
        const intake = window.__intake;
        const sent: Sent[] = [];
        if (ocr !== undefined) {
          intake.setOcrDispatcher({
            async ocrPages(images) {
              const sizes: [number, number][] = [];
              let jpeg = true;
              let ink = -1;
              for (const image of images) {
                const picture = new Image();
                picture.src = `data:${image.mime};base64,${image.data}`;
                await picture.decode();
                sizes.push([picture.naturalWidth, picture.naturalHeight]);
                jpeg &&= atob(image.data.slice(0, 4)).charCodeAt(0) === 0xff && image.mime === "image/jpeg";
                if (ink < 0) {
                  const canvas = document.createElement("canvas");
                  canvas.width = picture.naturalWidth;
                  canvas.height = picture.naturalHeight;
                  const context = canvas.getContext("2d")!;
                  context.drawImage(picture, 0, 0);
                  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
                  let dark = 0;
                  for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 384) dark++;
                  ink = dark / (pixels.length / 4);
                }
              }
              sent.push({ count: images.length, sizes, jpeg, ink });
              if (typeof ocr === "object") throw new Error(ocr.failure);
              return ocr;
            },
            sonOcrCihazdaMi: () => true,
          });
        } else {
          intake.setOcrDispatcher();
        }
        try {
          const file = new File([new Uint8Array(bytes)], as);
          return { record: await intake.extractFile(file, options), sent };
        } catch (error) {
          return { error: (error as Error).message, sent };
        }
      },
      { bytes, as, options, ocr },
    );
  }

  it("reads a PDF's text layer on the renderer's own worker, a bundled asset of our origin", async () => {
    const { record, sent } = await read("metin.pdf");
    expect(record).toMatchObject({ kind: "pdf", pages: 2, truncated: false });
    expect(record!.text).toBe("Birinci sayfa: kira sozlesmesi ve tahliye talebi\n\nIkinci sayfa: deliller ve hukuki sebepler");
    expect(record!.ocr).toBeUndefined();
    expect(sent).toEqual([]);
    expect(page.workers().some((w) => w.url().startsWith(host.origin + base + "assets/pdf.worker"))).toBe(true);
  });

  it("sends a thin text layer to OCR: 249 characters on 10 pages do, 250 do not, 199 on 2 do", async () => {
    const thin = await read("ince-249.pdf", {}, "Tanınan metin ".repeat(30));
    expect(thin.sent.map((s) => s.count)).toEqual([10]);
    expect(thin.record).toMatchObject({ pages: 10, ocr: true, ocrPages: 10, ocrCihaz: true, truncated: false });
    expect(thin.record!.text).toBe("Tanınan metin ".repeat(30).trim());

    const enough = await read("ince-250.pdf", {}, "Tanınan metin ".repeat(30));
    expect(enough.sent).toEqual([]);
    expect(enough.record!.text.length).toBe(250);

    const floor = await read("ince-199.pdf", {}, "");
    expect(floor.sent.map((s) => s.count)).toEqual([2]);
    // Recognition that says no more than the layer leaves the layer and no OCR fields.
    expect(floor.record!.text.length).toBe(199);
    expect(floor.record!.ocr).toBeUndefined();
  });

  it("a scanned PDF goes in batches of 12 pages, 1200 pixels wide, as JPEG", async () => {
    const { record, sent } = await read("tarama-30.pdf", {}, "SAYFA");
    expect(sent.map((s) => s.count)).toEqual([12, 12, 6]);
    expect(sent.every((s) => s.jpeg)).toBe(true);
    expect(sent[0].sizes[0]).toEqual([1200, Math.ceil((842 * 1200) / 595)]);
    expect(record).toMatchObject({ pages: 30, ocr: true, ocrPages: 30, truncated: false });
    expect(record!.text).toBe("SAYFA\n\nSAYFA\n\nSAYFA");

    const capped = await read("tarama-30.pdf", { maxOcrPages: 20 }, "SAYFA");
    expect(capped.sent.map((s) => s.count)).toEqual([12, 8]);
    expect(capped.record).toMatchObject({ ocrPages: 20, truncated: true });

    expect(sent[0].ink).toBeGreaterThan(0.001);

    const wide = await read("genis-tarama.pdf", {}, "GENİŞ");
    expect(wide.sent[0].sizes[0][0]).toBe(1200);

    // JPEG 2000, as many scanners write: drawn by the renderer's bundled decoder, not left blank.
    const jpx = await read("tarama-jpx.pdf", {}, "JPX");
    expect(jpx.sent[0].ink).toBeGreaterThan(0.001);
  });

  it("a scanned PDF without OCR: a message, or an empty record when OCR is off", async () => {
    const failed = await read("tarama.pdf", {}, { failure: deviceFailure });
    expect(failed.error).toBe("Bu PDF taranmış görüntü içeriyor ve metin okunamadı.");
    const off = await read("tarama.pdf", { maxOcrPages: 0 }, "kullanılmaz");
    expect(off.sent).toEqual([]);
    expect(off.record).toMatchObject({ kind: "pdf", pages: 2, text: "", truncated: false });
  });

  it("photos: longer side 2,200 pixels at most, one image, record of one page", async () => {
    const { record, sent } = await read("foto.jpg", {}, "  FOTOĞRAF \r\n", "Foto.JPG");
    expect(sent).toMatchObject([{ count: 1, sizes: [[2200, 1650]], jpeg: true }]);
    expect(sent[0].ink).toBeGreaterThan(0.001);
    expect(record).toMatchObject({ kind: "image", name: "Foto.JPG", pages: 1, ocr: true, ocrPages: 1, ocrCihaz: true, text: "FOTOĞRAF" });
    expect((await read("bozuk.jpg", {}, "x")).error).toBe("Görsel çözümlenemedi (bozuk dosya olabilir).");
    // A header claiming 60 000 × 60 000 is refused before the browser decodes a pixel (the file's
    // checksum is wrong, so a decode would have failed with the other message).
    const huge = await read("dev.png", {}, "x");
    expect(huge.error).toBe("Görsel çok büyük (60.000 × 60.000 piksel); en fazla 80 megapiksellik görseller okunabilir.");
    expect(huge.sent).toEqual([]);
  });

  it("TIFF scans: every page in one call, 2,000 pixels at most, pages beyond the cap counted", async () => {
    const both = await read("tarama.tif", {}, "İKİ SAYFA");
    expect(both.sent).toMatchObject([{ count: 2, sizes: [[400, 300], [1600, 2000]], jpeg: true }]);
    expect(both.sent[0].ink).toBeGreaterThan(0.001);
    expect(both.record).toMatchObject({ kind: "tif", pages: 2, ocrPages: 2, truncated: false, text: "İKİ SAYFA" });

    const first = await read("tarama.tif", { maxOcrPages: 1 }, "BİR");
    expect(first.sent.map((s) => s.count)).toEqual([1]);
    expect(first.record).toMatchObject({ pages: 2, ocrPages: 1, truncated: true });

    expect((await read("tarama.tif", {}, " \n ")).error).toBe("TIF taraması okunamadı (OCR boş döndü).");
    // A page of zero size is skipped but still counts as a page of the file.
    const zero = await read("sifir-sayfa.tif", {}, "YARIM");
    expect(zero.sent).toMatchObject([{ count: 1, sizes: [[64, 32]] }]);
    expect(zero.record).toMatchObject({ pages: 2, ocrPages: 1, truncated: false });
    expect((await read("hep-sifir.tif", {}, "x")).error).toBe("TIF sayfaları görüntüye çevrilemedi.");
    expect((await read("bozuk.tif", {}, "x")).error).toMatch(/^TIF (dosyası çözülemedi \(bozuk olabilir\)|sayfaları görüntüye çevrilemedi)\.$/);
    // A page whose tags claim 60 000 × 60 000 is refused from its tags, before any pixel is allocated.
    const huge = await read("dev.tif", {}, "x");
    expect(huge.error).toBe("TIF sayfası çok büyük (60.000 × 60.000 piksel); en fazla 80 megapiksellik sayfalar okunabilir.");
    expect(huge.sent).toEqual([]);
    // The recogniser's own message reaches the user.
    expect((await read("tarama.tif", {}, { failure: deviceFailure })).error).toBe(deviceFailure);
  });

  it("a locked, broken or cut PDF fails with a Turkish message, never a record", async () => {
    const cases: [string, string][] = [
      ["parolali.pdf", "Bu PDF parola korumalı. Parolasını kaldırıp (ya da parolasız bir kopyasını alıp) yeniden ekleyin."],
      ["bozuk.pdf", "Bu dosya geçerli bir PDF değil ya da yapısı bozuk."],
      ["yarim.pdf", "Bu dosya geçerli bir PDF değil ya da yapısı bozuk."],
    ];
    for (const [name, message] of cases) {
      const failed = await read(name, {}, "x");
      expect(failed.record, name).toBeUndefined();
      expect(failed.error, name).toBe(message);
    }
  });

  it("files dropped anywhere become chips with page counts, and the question carries their blocks", async () => {
    await page.evaluate(() => {
      window.__intake.setOcrDispatcher({ ocrPages: async (images) => images.map(() => "TARANMIŞ SAYFA").join("\n\n"), sonOcrCihazdaMi: () => true });
      window.__mountTray("sohbet");
    });
    const files = { "tarama.pdf": Array.from(fixtureBytes("tarama.pdf")), "dilekce.docx": Array.from(fixtureBytes("dilekce.docx")) };
    await page.evaluate((files) => {
      const transfer = new DataTransfer();
      for (const [name, bytes] of Object.entries(files)) transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files);
    await page.waitForFunction(() => document.querySelectorAll("[data-testid=attachment-chip]").length === 2);
    const chips = await page.locator("[data-testid=attachment-chip]").allInnerTexts();
    expect(chips[0]).toMatch(/^tarama\.pdf\s*\d+ KB · 2 sayfa\s*×$/);
    expect(chips[1]).toMatch(/^dilekce\.docx\s*\d+ KB\s*×$/);
    expect(await page.locator(".attachments__count").innerText()).toBe("2 belge");
    const question = await page.evaluate(() => window.__intake.withAttachmentContext("Bu belgeleri özetle.", window.__trayDocuments));
    expect(question).toMatch(
      /^Bu belgeleri özetle\.\n\n\[Ek doküman 1\/2: tarama\.pdf, 2 sayfa, taranmış belge: metin tanımayla okundu, karakter\/rakam okuma hatası olabilir\]:\nTARANMIŞ SAYFA\n\nTARANMIŞ SAYFA\n\n\[Ek doküman 2\/2: dilekce\.docx\]:\nİSTANBUL/,
    );
    expect(question).toMatch(/\[Not: yukarıdaki 2 ek belge aynı uyuşmazlığın parçalarıdır;/);
  });

  it("DOCX and text files read the same in the browser", async () => {
    const docx = await read("dilekce.docx");
    expect(docx.record!.text).toContain("DAVACI: Şule Çelik\n\nAÇIKLAMALAR");
    const notes = await read("notlar.txt");
    expect(notes.record!.text).toBe("Birinci satır\n\nikinci paragraf\n\nson \uFFFD parça");
  });
});

declare global {
  interface Window {
    __intake: typeof import("../src/documents/intake/documentIntake");
    __mountTray: (mode: string) => void;
    __trayDocuments: import("../src/documents/intake/documentIntake").DocumentText[];
  }
}
