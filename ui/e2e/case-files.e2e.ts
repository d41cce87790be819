// Case files end to end: the real host serving the built interface, headless Chromium and the local
// backend with its file storage. A case is made (a blank name refused), a PDF made by LibreOffice
// and an unreadable 3 MB file are stored (a 30 MB one refused), a ZIP package imported with its
// skipped entries named, the original downloaded byte for byte, and an AI-use entry verified and
// exported as CSV that Python's csv module reads back.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createClient } from "@supabase/supabase-js";
import type { Page } from "playwright-core";
import WebSocket from "ws";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fixtureFolder, makeFixtures } from "../src/documents/intake/testing/fixtures";
import { AppDriver, defaultPassword, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const shots = `${repoRoot}/build/e2e`;
const work = mkdtempSync(join(tmpdir(), "doravek-case-files-"));

/** A PDF converted by LibreOffice from the Word petition fixture; a ZIP package around it. */
function makeFiles() {
  const profile = mkdtempSync(join(work, "lo-"));
  execFileSync("soffice", ["--headless", "--norestore", `-env:UserInstallation=file://${profile}`, "--convert-to", "pdf",
    "--outdir", work, join(fixtureFolder, "dilekce.docx")], { stdio: "ignore" });
  const pdf = join(work, "dilekce.pdf");
  const unreadable = join(work, "tarama-kaydi.bin");
  writeFileSync(unreadable, Buffer.alloc(3 * 1024 * 1024, 7));
  const tooBig = join(work, "buyuk-tarama.bin");
  writeFileSync(tooBig, Buffer.alloc(30 * 1024 * 1024, 7));
  const zip = join(work, "uyap-paketi.zip");
  execFileSync("python3", ["-c", `
import sys, zipfile
pdf = open(sys.argv[1], "rb").read()
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("evrak/ara karar.pdf", pdf)
    z.writestr("evrak/bilirkisi raporu.pdf", pdf)
    z.writestr("evrak/ic/eski.zip", b"PK")
    z.writestr("__MACOSX/evrak/._ara karar.pdf", b"x")
`, pdf, zip]);
  return { pdf, unreadable, tooBig, zip };
}

async function shoot(page: Page, name: string) {
  await page.screenshot({ path: `${shots}/${name}.png`, fullPage: true });
}

describe("case files", () => {
  let app: AppDriver;
  let page: Page;
  let files: ReturnType<typeof makeFiles>;
  const email = uniqueEmail("dosya");

  beforeAll(async () => {
    makeFixtures();
    files = makeFiles();
    mkdirSync(shots, { recursive: true });
    app = await AppDriver.start();
    await app.browser.context.addInitScript(() => localStorage.setItem("doravek.geribildirim.gosterildi.v1", "1"));
    page = await app.open();
    page.on("console", (message) => {
      if (message.type() === "warning" || message.type() === "error") console.log(`[sayfa] ${message.text()}`);
    });
    await page.setViewportSize({ width: 1280, height: 900 });
    await app.signUpAndEnter(page, email);
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("refuses a blank name, then makes the case and opens it", async () => {
    await page.getByRole("button", { name: /Dosyalarım/ }).first().click();
    await page.getByText("Henüz dosya yok. “Yeni” ile ekleyebilirsiniz.").waitFor();
    await shoot(page, "case-files-empty");
    await page.getByRole("button", { name: "Yeni dosya" }).click();
    await page.getByPlaceholder("örn: Ahmet Y. - İş Davası").fill("   ");
    await page.getByRole("button", { name: "Kaydet" }).click();
    await page.getByRole("alert").getByText("Dosya adı boş bırakılamaz.").waitFor();
    await page.getByPlaceholder("örn: Ahmet Y. - İş Davası").fill("Şule Ç. - Kira Alacağı");
    await page.getByLabel("Müvekkil").fill("Şule Çelik");
    await page.getByLabel("Mahkeme").fill("İstanbul 3. Asliye Hukuk Mahkemesi");
    await page.getByLabel("Esas / dosya no").fill("2026/123");
    await shoot(page, "case-files-editor");
    await page.getByRole("button", { name: "Kaydet" }).click();
    await page.getByRole("heading", { name: /Şule Ç\. - Kira Alacağı/ }).waitFor();
    await page.getByText("Bu dosyada henüz belge yok.").waitFor();
  });

  it("stores a LibreOffice PDF and an unreadable 3 MB file, refuses 30 MB, imports a ZIP and gives back the original", async () => {
    await page.getByTestId("belge-dosyasi").setInputFiles([files.pdf, files.unreadable]);
    await page.locator(".case-doc", { hasText: "tarama-kaydi.bin" }).waitFor({ timeout: 60_000 });
    await page.locator(".case-doc", { hasText: "dilekce.pdf" }).waitFor();
    await page.locator(".case-doc", { hasText: "dilekce.pdf" }).getByText(/1 sayfa/).waitFor();

    await page.getByTestId("belge-dosyasi").setInputFiles(files.tooBig);
    await page.getByText("buyuk-tarama.bin: dosya 25 MB sınırını aşıyor.").waitFor();

    await page.getByTestId("zip-dosyasi").setInputFiles(files.zip);
    await page.getByText("evrak/ic/eski.zip: iç içe arşiv desteklenmiyor").waitFor({ timeout: 60_000 });
    await page.locator(".case-doc", { hasText: "bilirkisi raporu.pdf" }).waitFor();
    await page.locator(".case-group", { hasText: "Kararlar ve ara kararlar" }).getByText("ara karar.pdf").waitFor();
    await page.locator(".case-group", { hasText: "Dilekçeler" }).getByText("dilekce.pdf").waitFor();
    expect(await page.locator(".case-doc").count()).toBe(4);
    await shoot(page, "case-files-documents");

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.locator(".case-doc", { hasText: "dilekce.pdf" }).getByRole("button", { name: "Orijinal dosyayı indir" }).click(),
    ]);
    expect(download.suggestedFilename()).toBe("dilekce.pdf");
    const saved = join(work, "indirilen.pdf");
    await download.saveAs(saved);
    expect(readFileSync(saved).equals(readFileSync(files.pdf))).toBe(true);

    await page.getByRole("tab", { name: "Zaman çizelgesi" }).click();
    await page.getByText("Dosya oluşturuldu").waitFor();
    await shoot(page, "case-files-timeline");
  });

  it("shows an AI-use entry, verifies it and exports a CSV that a spreadsheet cannot take for a formula", async () => {
    // The assistant's log entry, written as the same lawyer from a second client.
    const client = createClient(app.backend.url, app.backend.anonKey, {
      auth: { persistSession: false, autoRefreshToken: false },
      realtime: { transport: WebSocket as never },
    });
    expect((await client.auth.signInWithPassword({ email, password: defaultPassword })).error).toBe(null);
    const { data: cases } = await client.from("case_files").select("id");
    const summary = "=HYPERLINK(\"x\") [MUVEKKIL_1] için kira alacağı, \"ihtar\" süresi";
    const logged = await client.rpc("log_case_ai_use", {
      p_case_file: cases![0].id, p_mode: "sohbet", p_summary: summary, p_source_count: 3, p_model: "yerel", p_masked_count: 2,
    });
    expect(logged.error).toBe(null);

    await page.getByRole("tab", { name: "Denetim izi" }).click();
    await page.getByText("2 alan maskelendi").waitFor();
    await page.getByText("1 kayıt denetlenmeyi bekliyor", { exact: false }).waitFor();
    await page.getByRole("button", { name: "Doğrulandı olarak işaretleyin" }).click();
    await page.getByRole("button", { name: "İşareti kaldır" }).waitFor();
    await page.getByRole("button", { name: "Doğrulama notu ekleyin" }).click();
    await page.getByPlaceholder(/Neyi doğruladınız/).fill("Atıflar Yargıtay portalından teyit edildi.");
    await page.getByRole("button", { name: "Kaydet" }).click();
    await page.getByText("Atıflar Yargıtay portalından teyit edildi.").waitFor();
    await shoot(page, "case-files-ai-log");

    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Dışa aktar" }).click()]);
    expect(download.suggestedFilename()).toBe("yz-kullanim-kaydi-Şule-Ç-Kira-Alacağı.csv");
    const csvPath = join(work, "kayit.csv");
    await download.saveAs(csvPath);
    const rows = JSON.parse(execFileSync("python3", ["-c", `
import csv, json, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    print(json.dumps(list(csv.reader(f))))
`, csvPath]).toString()) as string[][];
    expect(rows[0]).toEqual(["Müvekkil dosyası: Şule Ç. - Kira Alacağı"]);
    expect(rows[3]).toEqual(["Tarih", "İşlem", "Amaç / istem özeti", "Kaynak sayısı", "Model", "Maskelenen alan", "Doğrulandı", "Doğrulama tarihi", "Doğrulama notu"]);
    expect(rows[4].slice(1, 7)).toEqual(["Sohbet", `'${summary}`, "3", "yerel", "2", "Evet"]);
    expect(rows[4][8]).toBe("Atıflar Yargıtay portalından teyit edildi.");
  });

  it("sends the selected case with the question, masked, logs the use, and sends nothing of a sensitive case", async () => {
    const client = createClient(app.backend.url, app.backend.anonKey, {
      auth: { persistSession: false, autoRefreshToken: false },
      realtime: { transport: WebSocket as never },
    });
    expect((await client.auth.signInWithPassword({ email, password: defaultPassword })).error).toBe(null);
    const { data: secret } = await client.from("case_files")
      .insert({ name: "Gizli - Velayet", client_name: "Mehmet Kaya", sensitive: true, subject: "velayet" }).select().single();
    expect((await client.from("case_documents").insert({ case_file_id: secret!.id, name: "rapor.pdf", extracted_text: "psikolojik değerlendirme raporu" })).error).toBe(null);
    const answer = { times: 1, events: [{ data: { type: "text", delta: "Değerlendirme." } }, { data: { type: "done" } }] };

    const askWith = async (caseName: string, question: string, callCount: number, note: RegExp) => {
      // A conversation on screen folds the sidebar to its rail, which has its own "new" button.
      await page.locator('.sidebar__new:visible, button[aria-label="Yeni sohbet"]:visible').first().click();
      await page.getByLabel("Müvekkil dosyası").selectOption({ label: caseName });
      await page.locator(".case-selector__note", { hasText: note }).waitFor();
      await shoot(page, `case-files-workspace-${callCount}`);
      await app.backend.registerFixture("morun-sohbet", answer);
      const input = page.getByRole("textbox", { name: "Soru" });
      await input.fill(question);
      await input.press("Enter");
      const calls = await app.functionCallsAtLeast("morun-sohbet", callCount);
      return String(calls[callCount - 1].body.query);
    };

    const query = await askWith("Şule Ç. - Kira Alacağı", "Kira alacağı için ihtar süresi nedir?", 1, /Sorularınıza dosya bilgisi eklenir/);
    expect(query).toContain("[Müvekkil dosyası: ");
    expect(query).toContain("### DOSYA KÜNYESİ");
    expect(query).toContain("Mahkeme: İstanbul 3. Asliye Hukuk Mahkemesi");
    expect(query).toMatch(/Müvekkil: \[MUVEKKIL_1\]/);
    expect(query).not.toContain("Şule");
    expect(query).not.toContain("Çelik");
    const { data: log } = await client.from("case_ai_log").select("mode, summary, masked_count").order("created_at", { ascending: false }).limit(1);
    expect(log![0].mode).toBe("sohbet");
    expect(log![0].masked_count).toBeGreaterThan(0);

    const sensitiveQuery = await askWith("Gizli - Velayet", "Velayet değişikliği için hangi şartlar aranır?", 2,
      /Hassas dosya: bu dosyadan yapay zekâya hiçbir metin gönderilmez\./);
    expect(sensitiveQuery).toBe("Velayet değişikliği için hangi şartlar aranır?");
  });
});
