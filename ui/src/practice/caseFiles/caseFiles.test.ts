import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine";
import { zipSync } from "fflate";
import { assembleCaseContext, withCaseContext, type CaseContextSources } from "./caseContextText";
import { aiLogCsv, aiLogFileName, csvCell, documentGroup, safeName, sensitiveSuggestion, type AiLogEntry } from "./caseFileRules";
import { planZip, readZip } from "./zipImport";

const noCase = { client_name: null, opposing_party: null, file_no: null, court: null, subject: null, description: null };
const docs = (n: number, length: number): { name: string; extracted_text: string }[] => Array.from({ length: n }, (_, i) => ({ name: `belge-${i + 1}.pdf`, extracted_text: "a".repeat(length) }));
const sources = (documents: ReturnType<typeof docs>, c: CaseContextSources["case"] = noCase) => ({ case: c, documents, decisions: [], statutes: [] });
/** The length each document got in the text, in order; absent documents are left out. */
const docLengths = (text: string) => [...text.matchAll(/\[Belge: [^\]]+\]\n(a*)/g)].map((m) => m[1].length);

// The case block is laid out by the engine's query composer: the real WebAssembly build.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
});

describe("case context budgets", () => {
  it.each([
    ["wide, 3 × 50 000: an equal share each", true, docs(3, 50_000), [33_333, 33_333, 33_333], true],
    ["wide, 25 × 50 000: the floor wins, 20 fit the total, 5 are left out", true, docs(25, 50_000), Array(20).fill(6_000), true],
    ["normal, 20 × 10 000: 12 at the floor, the 13th gets the rest, 7 out", false, docs(20, 10_000), [...Array(12).fill(2_400), 1_200], true],
    ["normal, one of 50 000: the ceiling", false, docs(1, 50_000), [8_000], true],
    ["wide, one of 50 000: the wide ceiling", true, docs(1, 50_000), [40_000], true],
    ["short documents are whole and not marked cut", false, docs(2, 100), [100, 100], false],
  ])("%s", (_label, genis, documents, lengths, truncated) => {
    const context = assembleCaseContext(sources(documents), genis);
    expect(docLengths(context.text)).toEqual(lengths);
    expect(context.counts.docs).toBe(lengths.length);
    expect(context.truncated).toBe(truncated);
  });

  it("gives only the particulars for a case with a client name alone, summarised as künye", () => {
    const context = assembleCaseContext(sources([], { ...noCase, client_name: "Ahmet Yılmaz" }), false);
    expect(context.text).toBe("### DOSYA KÜNYESİ (dilekçenin taraf, mahkeme ve esas no satırlarında bunları kullan; yer tutucu bırakma)\nMüvekkil: Ahmet Yılmaz");
    expect(withCaseContext("Soru?", context)).toBe(`Soru?\n\n[Müvekkil dosyası: künye]:\n${context.text}`);
  });

  it("leaves the instruction alone without a context or with an empty one", () => {
    expect(withCaseContext("Soru?", null)).toBe("Soru?");
    expect(withCaseContext("Soru?", assembleCaseContext(sources([]), false))).toBe("Soru?");
  });

  it("counts decisions and statutes against the same total, with the lawyer's notes", () => {
    const context = assembleCaseContext(
      {
        case: noCase,
        documents: docs(1, 10),
        decisions: [{ notes: "emsal", title: null, court: "Yargıtay 9. HD", summary: "b".repeat(3_000), legal_principle: null, content: null }],
        statutes: [{ notes: " ", law_code: "İşK", article_number: "17", law_name: "İş Kanunu", text: "c".repeat(100) }],
      },
      false,
    );
    expect(context.text).toContain(`[Karar: Yargıtay 9. HD]\n${"b".repeat(2_500)}\n(Avukat notu: emsal)`);
    expect(context.text).toContain(`[Mevzuat: İşK m. 17, İş Kanunu]\n${"c".repeat(100)}`);
    expect(context.text).not.toContain("(Avukat notu:  )");
    expect(withCaseContext("S", context)).toContain("[Müvekkil dosyası: 1 belge, 1 karar, 1 mevzuat · kırpılmış]:");
  });
});

describe("case file rules", () => {
  it.each([
    ["tebligat mazbatası karar.pdf", "tebligat"],
    ["Bilirkişi Raporu.docx", "bilirkisi"],
    ["ARA KARAR.udf", "karar"],
    ["duruşma tutanağı.pdf", "tutanak"],
    ["İstinaf dilekçesi.pdf", "dilekce"],
    ["fatura.pdf", "diger"],
  ])("groups %s as %s", (name, group) => expect(documentGroup({ name })).toBe(group));

  it("groups a note by its type before its name", () => expect(documentGroup({ name: "karar notu", mime: "text/plain" })).toBe("not"));

  it.each([
    // Decomposed, a cedilla is a mark, not a letter: the object name loses it; downloads keep the real name.
    ["Bilirkişi raporu (son).pdf", "Bilirkis_i_raporu_son_.pdf"],
    ["ödeme ıslah.pdf", "o_deme_ıslah.pdf"],
    ["???", "_"],
    ["", "belge"],
    ["a".repeat(150) + ".pdf", "a".repeat(96) + ".pdf"],
  ])("makes a safe object name of %s", (name, safe) => expect(safeName(name)).toBe(safe));

  it.each([
    [{ court: "İstanbul 3. Ağır Ceza Mahkemesi" }, "ceza"],
    [{ subject: "Boşanma ve velayet" }, "aile"],
    [{ name: "Tıbbi malpraktis" }, "sağlık"],
    [{ subject: "kira tahliye" }, null],
    [{ subject: "cezai şart alacağı" }, null],
    [{ description: "müvekkil hastanede tedavi gördü" }, "sağlık"],
  ])("suggests sensitive mode for %o → %s", (c, category) => expect(sensitiveSuggestion(c)).toBe(category));
});

describe("AI-use log export", () => {
  const entry = (over: Partial<AiLogEntry>): AiLogEntry => ({
    id: "1", created_at: "2026-12-15T10:00:00Z", user_id: null, mode: "sohbet", summary: "", source_count: 2, model: "yerel",
    masked_count: 1, verified: false, verified_at: null, verified_note: null, verified_by: null, ...over,
  });

  it.each([
    ["=SUM(A1)", `"'=SUM(A1)"`],
    ["+90", `"'+90"`],
    ["-1", `"'-1"`],
    ["@x", `"'@x"`],
    ["\tx", `"'\tx"`],
    ["\rx", `"'\rx"`],
    ['"alıntı"', `"""alıntı"""`],
    ["satır\nsatır", `"satır\nsatır"`],
  ])("quotes %j as %s", (value, cell) => expect(csvCell(value)).toBe(cell));

  it("writes a BOM, the two heading lines, a blank line, the header and a row per entry", () => {
    const csv = aiLogCsv([entry({ summary: "=1+1", verified: true, verified_note: "teyit" })], "Ahmet Y. - İş", new Date("2026-12-15T12:00:00Z"));
    const lines = csv.split("\n");
    expect(csv.startsWith("\uFEFF\"Müvekkil dosyası: Ahmet Y. - İş\"")).toBe(true);
    expect(lines[2]).toBe("");
    expect(lines[3]).toBe('"Tarih","İşlem","Amaç / istem özeti","Kaynak sayısı","Model","Maskelenen alan","Doğrulandı","Doğrulama tarihi","Doğrulama notu"');
    expect(lines[4]).toContain('"Sohbet","\'=1+1","2","yerel","1","Evet"');
  });

  it("names the file after the case, at most 40 characters of it", () => {
    expect(aiLogFileName("Ahmet Y. - İş Davası")).toBe("yz-kullanim-kaydi-Ahmet-Y-İş-Davası.csv");
    expect(aiLogFileName("x".repeat(60))).toBe(`yz-kullanim-kaydi-${"x".repeat(40)}.csv`);
  });
});

describe("ZIP import", () => {
  it("takes 40 of 45 PDFs, skips the rest for the count, a nested archive anywhere, and hidden or Mac folders", () => {
    const names = [
      ...Array.from({ length: 45 }, (_, i) => `evrak/${i + 1}.pdf`),
      "ic/paket.zip",
      "a.tar.gz",
      "__MACOSX/evrak/._1.pdf",
      "evrak/.DS_Store",
      "evrak/",
    ];
    const plan = planZip(names, names.map(() => 10));
    expect(plan.filter((p) => !p.reason)).toHaveLength(40);
    expect(plan.filter((p) => p.reason === "dosya sayısı sınırı (40)")).toHaveLength(5);
    expect(plan.filter((p) => p.reason === "iç içe arşiv desteklenmiyor").map((p) => p.name)).toEqual(["ic/paket.zip", "a.tar.gz"]);
  });

  it("stops an entry at 25 MB while inflating, whatever its header declares", () => {
    const big = new Uint8Array(26 * 1024 * 1024);
    const archive = zipSync({ "buyuk.pdf": big, "kucuk.pdf": new Uint8Array([1, 2, 3]) }, { level: 1 });
    const read = readZip(archive);
    expect(read.map((e) => [e.name, e.reason ?? e.bytes?.length])).toEqual([["buyuk.pdf", "25 MB üstü"], ["kucuk.pdf", 3]]);
  });

  it("refuses a broken archive with its message", () => {
    expect(() => readZip(new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1, 2]))).toThrow("ZIP");
  });
});
