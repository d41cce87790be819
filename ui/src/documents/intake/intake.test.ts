// Intake from Node with the real engine build and real files (LibreOffice, ImageMagick, hand-written
// PDFs). Readers that need a canvas or the PDF worker are tested in Chromium (e2e/intake.e2e.ts).
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine";
import type { DocumentText } from "../../engine/intake";
import { buildUdfBytes } from "../udf/container";
import { addFilesToSet, markSent } from "./attachmentSet";
import { extractFile } from "./extract";
import { HATA } from "./messages";
import { setOcrDispatcher } from "./ocr";
import { dilekceDosyasiniOku } from "./petition";
import { fixtureFile, makeFixtures } from "./testing/fixtures";

beforeAll(async () => {
  makeFixtures();
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
}, 120_000);
afterEach(() => setOcrDispatcher());

const textFile = (name: string, text: string | Uint8Array) => new File([text as BlobPart], name);

describe("extractFile", () => {
  it("reads each kind into a normalised record", async () => {
    const notes = await extractFile(fixtureFile("notlar.txt"));
    expect(notes).toMatchObject({ name: "notlar.txt", kind: "text", truncated: false, size: 58 });
    expect(notes.text).toBe("Birinci satır\n\nikinci paragraf\n\nson \uFFFD parça");
    expect(notes.pages).toBeUndefined();
    expect(notes.uploadedAt).toBeGreaterThan(0);

    const docx = await extractFile(fixtureFile("dilekce.docx", "Dilekçe.DOCX"));
    expect(docx).toMatchObject({ kind: "docx", truncated: false });
    expect(docx.text).toBe(
      "İSTANBUL NÖBETÇİ ASLİYE HUKUK MAHKEMESİNE\n\nDAVACI: Şule Çelik\n\nAÇIKLAMALAR: Kira bedeli ödenmemiştir.\n\nSaygılarımla arz ederim.",
    );

    const doc = await extractFile(fixtureFile("dilekce.doc"));
    expect(doc.kind).toBe("doc");
    expect(doc.text).toContain("DAVACI: Şule Çelik\nAÇIKLAMALAR");

    const udf = await extractFile(textFile("dava.udf", buildUdfBytes("BAŞLIK\n\n\n\nGövde   \nson")));
    expect(udf).toMatchObject({ kind: "udf", text: "BAŞLIK\n\nGövde\nson" });
  });

  it("cuts long text and marks it", async () => {
    const long = await extractFile(textFile("uzun.md", "ğ".repeat(600_001)));
    expect(long.truncated).toBe(true);
    expect(long.text.length).toBe(600_000);
  });

  it("refuses what it cannot take, with the user's message", async () => {
    const cases: [File, Parameters<typeof extractFile>[1], string][] = [
      [textFile("a.txt", "x".repeat(11)), { maxSize: 10 }, "Dosya çok büyük (en fazla 0 MB)."],
      [fixtureFile("foto.heic"), {}, HATA.desteklenmiyor],
      [textFile("tablo.xls", "x"), {}, HATA.desteklenmiyor],
      [textFile("bozuk.doc", "bu bir Word belgesi değil"), {}, "Word belgesi okunamadı."],
      [textFile("bozuk.udf", "PK yok"), {}, "UDF dosyası açılamadı (bozuk arşiv olabilir)."],
      // 100 MiB of XML packed into about 100 KB: refused from the ZIP directory, before inflating.
      [fixtureFile("bomba.docx"), {}, "Word dosyası çok büyük; açıldığında izin verilen boyutu aşıyor."],
      [textFile("bozuk.docx", "PK yok"), {}, "Word dosyası açılamadı (bozuk ya da eksik olabilir)."],
    ];
    for (const [file, options, message] of cases) await expect(extractFile(file, options), file.name).rejects.toThrow(message);
    // The size limit in whole MiB, rounded.
    const big = { name: "b.pdf", size: 26_214_401, arrayBuffer: async () => new ArrayBuffer(0) };
    await expect(extractFile(big)).rejects.toThrow("Dosya çok büyük (en fazla 25 MB).");
    await expect(extractFile(big, { maxSize: 1.6 * 1024 * 1024 })).rejects.toThrow("Dosya çok büyük (en fazla 2 MB).");
  });

  it("an unsupported kind becomes an empty 'other' record when allowed", async () => {
    expect(await extractFile(fixtureFile("foto.heic"), { allowUnsupported: true })).toMatchObject({
      kind: "other",
      text: "",
      truncated: false,
      size: 12,
    });
  });
});

describe("opening a petition file", () => {
  it("cleans the text and takes the title from the name", async () => {
    const opened = await dilekceDosyasiniOku(fixtureFile("dilekce.docx", "Cevap Dilekçesi.docx"));
    expect(opened.ad).toBe("Cevap Dilekçesi");
    expect(opened.kirpildi).toBe(false);
    expect(opened.metin.startsWith("İSTANBUL NÖBETÇİ ASLİYE HUKUK MAHKEMESİNE\n\nDAVACI")).toBe(true);

    const cut = await dilekceDosyasiniOku(textFile(".txt", "a\u00a0b\r\n".repeat(50_001)));
    expect(cut).toMatchObject({ ad: "Dilekçe", kirpildi: true });
    expect(cut.metin.length).toBe(200_000);
    expect(cut.metin.startsWith("a b\na b\n")).toBe(true);
  });

  it("needs twenty visible characters and an editable kind", async () => {
    await expect(dilekceDosyasiniOku(textFile("a.txt", "on dokuz karakter: x"))).rejects.toThrow(HATA.dilekceOkunamadi);
    await expect(dilekceDosyasiniOku(textFile("a.txt", "yirmi karakter: tamamı"))).resolves.toMatchObject({ ad: "a" });
    await expect(dilekceDosyasiniOku(textFile("tablo.xlsx", "x"))).rejects.toThrow(HATA.dilekceTuru);
    await expect(dilekceDosyasiniOku({ name: "b.txt", size: 26_214_401, arrayBuffer: async () => new ArrayBuffer(0) })).rejects.toThrow(
      "Dosya çok büyük (en fazla 25 MB).",
    );
  });
});

describe("attachment sets", () => {
  it("reads files one by one, notes failures and skips past the maximum", async () => {
    const first = await addFilesToSet([], [fixtureFile("notlar.txt"), fixtureFile("foto.heic"), textFile("b.md", "# B")], "sohbet");
    expect(first.documents.map((d) => d.name)).toEqual(["notlar.txt", "b.md"]);
    expect(first.message).toBe(`foto.heic: ${HATA.desteklenmiyor}`);

    // Re-adding a sent document makes it unsent at the end without reading the file again.
    const sent = markSent(first.documents);
    let reads = 0;
    const counting = (file: Parameters<typeof extractFile>[0]) => {
      reads++;
      return extractFile(file);
    };
    const again = await addFilesToSet(sent, [fixtureFile("notlar.txt")], "sohbet", { read: counting });
    expect(reads).toBe(0);
    expect(again.documents.map((d) => [d.name, d.gonderildi])).toEqual([
      ["b.md", true],
      ["notlar.txt", false],
    ]);

    const fifty: DocumentText[] = Array.from({ length: 50 }, (_, i) => ({
      name: `d${i}.txt`,
      size: 1,
      kind: "text",
      text: "x",
      truncated: false,
      uploadedAt: 0,
    }));
    const full = await addFilesToSet(fifty, [textFile("y.txt", "y"), textFile("z.txt", "z")], "karar");
    expect(full.documents).toHaveLength(50);
    expect(full.message).toBe("2 dosya eklenmedi: bir mesajla en fazla 50 belge gönderilebilir. Kalanları sonraki mesajda ekleyin.");
  });

  it("contract mode keeps one document; sent ones are evicted past 2,000,000 characters", async () => {
    const contract = await addFilesToSet([], [textFile("a.txt", "a"), textFile("b.txt", "b")], "sozlesme");
    expect(contract.documents.map((d) => d.name)).toEqual(["b.txt"]);

    const heavy = markSent((await addFilesToSet([], [textFile("a.txt", "a".repeat(600_000)), textFile("b.txt", "b".repeat(600_000))], "karar")).documents);
    const more = await addFilesToSet(heavy, [textFile("c.txt", "c".repeat(600_000)), textFile("d.txt", "d".repeat(600_000))], "karar");
    expect(more.documents.map((d) => d.name)).toEqual(["b.txt", "c.txt", "d.txt"]);
    expect(more.added.map((d) => d.name)).toEqual(["c.txt", "d.txt"]);
  });
});
