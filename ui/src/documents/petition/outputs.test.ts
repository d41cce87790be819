import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine/index";
import { buildDocxBytes, exportDraftAsDocx } from "./docxExport";
import { taslakDosyaAdi, yazdirmaBasligi } from "./outputNames";
import { printDocument } from "./pdfYazdir";
import { surumYeterli } from "./uyapHandoff";

// The written files are read back by other programs: LibreOffice opens the Word file, Chromium
// prints the print document, poppler reads the PDFs.
const dir = mkdtempSync(join(tmpdir(), "dilekce-"));
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const petition = [
  "İSTANBUL ANADOLU 3. İŞ MAHKEMESİ'NE",
  "",
  "DAVACI      : [DAVACI_ADI]",
  "DAVALI İŞVEREN : Örnek Gıda A.Ş.",
  "",
  "AÇIKLAMALAR",
  "1. Davacı işçi, davalı işyerinde 2019 yılından beri çalışmıştır; ücreti ödenmemiştir ve iş sözleşmesi haklı nedenle feshedilmiştir.",
  "",
  "Gereğini saygılarımla arz ederim.",
  "                                        Av. Ayşe KAYA",
].join("\n");

function libreOffice(file: string, to: string): string {
  execFileSync("soffice", [`-env:UserInstallation=file://${dir}/lo-profile`, "--headless", "--convert-to", to, "--outdir", dir, file], { stdio: "ignore", timeout: 120_000 });
  return join(dir, file.split("/").pop()!.replace(/\.docx$/, `.${to.split(":")[0]}`));
}

describe("the Word file", () => {
  it("opens in LibreOffice with the same lines, on A4, numbered in the footer", () => {
    const long = `${petition}\n${"Uzun açıklama paragrafı burada yer alır ve sayfayı doldurur. ".repeat(12)}\n`.repeat(2);
    const cases: [string, string, string][] = [
      ["kisa.docx", petition, "Sayfa 1 / 1"],
      ["uzun.docx", long, "Sayfa 2 / 2"],
      ["bos.docx", "\n\n", "Sayfa 1 / 1"],
    ];
    for (const [name, text, footer] of cases) {
      const file = join(dir, name);
      writeFileSync(file, buildDocxBytes(text, name));
      const lines = readFileSync(libreOffice(file, "txt:Text (encoded):UTF8"), "utf8").replace(/^\uFEFF/, "").replace(/\r/g, "").split("\n");
      expect(lines.slice(0, text.split("\n").length), name).toEqual(text.split("\n"));
      const pdf = libreOffice(file, "pdf");
      expect(execFileSync("pdfinfo", [pdf]).toString(), name).toMatch(/Page size:\s+595\.\d* x 841\.\d* pts \(A4\)/);
      expect(execFileSync("pdftotext", ["-layout", pdf, "-"]).toString(), name).toContain(footer);
      if (footer === "Sayfa 2 / 2") expect(execFileSync("pdfinfo", [pdf]).toString()).toMatch(/Pages:\s+2/);
    }
  }, 300_000);

  it("is offered under its name with the action recorded", () => {
    const logged: unknown[] = [];
    const offered: { blob: Blob; name: string }[] = [];
    const name = exportDraftAsDocx("x", taslakDosyaAdi("dilekce", 3, "docx").replace(/\.docx$/, ""), {
      log: (n, p) => logged.push([n, p]),
      download: (blob, n) => offered.push({ blob, name: n }),
    });
    expect(name).toBe("dilekce-v3.docx");
    expect(offered[0].blob.type).toBe("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    expect(logged).toEqual([["export_docx", { chars: "kisa" }]]);
  });
});

describe("names and versions", () => {
  it("names files and print titles after the kind and version", () => {
    expect([taslakDosyaAdi("dilekce", 0, "udf"), taslakDosyaAdi("sozlesme", 2, "docx")]).toEqual(["dilekce.udf", "sozlesme-v2.docx"]);
    expect([yazdirmaBasligi("dilekce", 4), yazdirmaBasligi("sozlesme", 0)]).toEqual(["Dilekçe v4", "Sözleşme"]);
  });

  it("offers the UYAP hand-off from extension 1.7.0 on", () => {
    const rows: [string | null, boolean][] = [["1.7", true], ["1.10.0", true], ["1.6.9", false], [null, false], ["2", true], ["1.7.0-beta", false]];
    for (const [version, shown] of rows) expect(surumYeterli(version), String(version)).toBe(shown);
  });
});

describe("the print document", () => {
  it("prints in Chromium as the petition with its page footer", async () => {
    const browser = await chromium.launch({ executablePath: "/usr/bin/chromium" });
    try {
      const page = await browser.newPage();
      await page.setContent(printDocument(petition, 'Dilekçe "v2" <taslak>'));
      expect(await page.title()).toBe('Dilekçe "v2" <taslak>');
      const pdf = join(dir, "yazdir.pdf");
      writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
      const text = execFileSync("pdftotext", ["-layout", pdf, "-"]).toString();
      for (const piece of ["İSTANBUL ANADOLU 3. İŞ MAHKEMESİ'NE", "[DAVACI_ADI]", "Örnek Gıda A.Ş.", "Av. Ayşe KAYA"]) expect(text).toContain(piece);
      expect(execFileSync("pdfinfo", [pdf]).toString()).toMatch(/A4/);
    } finally {
      await browser.close();
    }
  }, 120_000);
});
