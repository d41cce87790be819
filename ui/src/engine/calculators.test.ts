import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import {
  attorneyFee,
  courtFees,
  coverAccount,
  coverAccountText,
  coverInterestLabel,
  formatAmount,
  interest,
  isCalcError,
  isCoverError,
  labourReceivables,
  parseAmount,
  parseDecimalComma,
  prefillFromUyap,
  roundKurus,
  sentenceCategories,
  sentenceDurationText,
  sentenceExecution,
  sentenceNotes,
  vat,
} from "./calculators";
import { loadEngine } from "./index";
import { aautYear, builtinLegalData, feeYear, laborYear } from "./legalData";

// The real WebAssembly build, loaded from Node: inputs and results cross as JSON, amounts must keep
// their kuruş and texts their Turkish letters.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("calculators from the interface", () => {
  it("computes fees, the attorney fee and VAT from the snapshot's years", () => {
    const data = builtinLegalData();
    const fees = courtFees(1000, data.feeRates[String(feeYear(data, 2027))]);
    expect(fees).toEqual({
      davaDegeri: 1000,
      karar_ve_ilam_harci: 732,
      pesin_harc: 183,
      basvurma_harci: 732,
      toplam_pesin: 915,
      bakiye_harc: 549,
    });
    const fee = attorneyFee(1_000_000, data.aautSteps[String(aautYear(data, 2026))]);
    expect(fee.vekalet_ucreti).toBe(156000);
    expect(fee.detay).toEqual([
      { dilim: "₺0 – ₺600.000 (%16)", tutar: 96000 },
      { dilim: "₺600.000 – ₺1.200.000 (%15)", tutar: 60000 },
    ]);
    expect(vat(fee.vekalet_ucreti, 20)).toEqual({ matrah: 156000, oran: 20, kdv: 31200, toplam: 187200 });
    expect(vat(10.05, 10).kdv).toBe(1.01);
  });

  it("computes interest from typed text and reports missing days and errors", () => {
    const rates = builtinLegalData().interestRates;
    const yasal = interest("100.000", "2024-05-01", "2024-07-01", "yasal", rates);
    if (isCalcError(yasal)) throw new Error(yasal.mesaj);
    expect(yasal.dilimler.map((s) => [s.gunSayisi, s.oran, s.tutar])).toEqual([
      [31, 0.09, 764.38],
      [30, 0.24, 1972.6],
    ]);
    expect(yasal.toplamFaiz).toBe(2736.99);
    expect(yasal.toplam).toBe(102736.99);
    const avans = interest(100000, "2022-01-01", "2023-01-01", "avans", rates);
    expect(isCalcError(avans) ? avans.mesaj : avans.uyari).toBe(
      "Aralığın 364 günü için oran verisi yok; yalnızca veri bulunan dönemler hesaplandı.",
    );
    expect(interest("", "2024-01-01", "2024-02-01", "yasal", rates)).toEqual({
      kod: "NEGATIF_ANAPARA",
      mesaj: "Anapara pozitif bir sayı olmalı.",
    });
    expect(interest(1, "2024-02-01", "2024-01-01", "yasal", rates)).toMatchObject({ kod: "GECERSIZ_TARIH" });
  });

  it("computes labour receivables with the ceiling of the exit day", () => {
    const data = builtinLegalData();
    const r = labourReceivables(
      { giris: "2021-01-01", cikis: "2026-01-01", brutUcret: 100000 },
      data.laborConstants[String(laborYear(data, 2026))],
    );
    if (isCalcError(r)) throw new Error(r.mesaj);
    expect(r.kidem).toEqual({
      yillikBirim: 64948.77,
      tavanaTakildi: true,
      tutar: 324921.79,
      tavan: 64948.77,
      tavanDonemi: "2026-01-01",
    });
    expect(r.ihbar).toEqual({ haftaSayisi: 8, gunSayisi: 56, tutar: 186666.67 });
    expect(r.toplam).toBe(511588.46);
  });

  it("refuses severance for an exit the ceiling data does not reach, naming the period", () => {
    const data = builtinLegalData();
    const constants = data.laborConstants[String(laborYear(data, 2026))];
    const cases: [string, string][] = [
      ["2018-12-31", "(01.01.2019 öncesi)"],
      ["2020-09-15", "(01.07.2020 – 31.12.2020)"],
    ];
    for (const [cikis, period] of cases) {
      const r = labourReceivables({ giris: "2015-01-01", cikis, brutUcret: 100000 }, constants);
      if (!isCalcError(r)) throw new Error(`${cikis}: expected a refusal`);
      expect(r.kod).toBe("TAVAN_YOK");
      expect(r.mesaj).toContain(period);
    }
    const ok = labourReceivables({ giris: "2015-01-01", cikis: "2023-03-01", brutUcret: 100000 }, constants);
    if (isCalcError(ok)) throw new Error(ok.mesaj);
    expect(ok.kidem.tavan).toBe(19982.83);
  });

  it("computes sentence execution and offers the category table and notes", () => {
    const r = sentenceExecution({ sucTuru: "genel", cezaYil: 10, hapisBaslangic: "2026-01-01" });
    if (isCalcError(r)) throw new Error(r.mesaj);
    expect(r.ks).toEqual({ tarih: "2031-01-01", gun: 1826, yazi: "Cezanın 1/2’si", dayanak: "m.107/2" });
    expect(r.ds?.tarih).toBe("2030-01-01");
    expect(r.cezaBitis).toBe("2036-01-01");
    expect(sentenceDurationText(r.toplamGun ?? 0)).toBe("10 yıl 2 gün");
    const terror = sentenceExecution({ sucTuru: "teror", cezaTuru: "agir_muebbet", hapisBaslangic: "2026-01-01" });
    expect(isCalcError(terror) ? null : [terror.ks, terror.ds]).toEqual([null, null]);
    expect(sentenceExecution({ sucTuru: "genel", hapisBaslangic: "" })).toEqual({
      kod: "GECERSIZ_GIRDI",
      mesaj: "Cezaevine giriş tarihi geçersiz.",
    });
    const categories = sentenceCategories();
    expect(categories).toHaveLength(18);
    expect(categories[0]).toMatchObject({ id: "genel", group: "Genel", ratio: "1/2" });
    expect(categories.find((c) => c.id === "uyusturucu_188")?.note).toContain("TCK 191");
    expect(sentenceNotes().form[0]).toContain("28/6/2014");
  });

  it("computes the cover account, its text and the UYAP prefill", () => {
    const rates = builtinLegalData().interestRates;
    const inputs = {
      asilAlacak: "150.000,50",
      takipTarihi: "2025-01-01",
      hesapTarihi: "2026-01-01",
      faizTuru: "sabit" as const,
      sabitOran: 0.24,
      tahsilatlar: [{ tarih: "2027-01-01", tutar: 10 }],
    };
    const r = coverAccount(inputs, rates);
    if (isCoverError(r)) throw new Error(r.hata);
    expect(r.takipSonrasiFaiz).toBe(36000.12);
    expect(r.kalan.toplam).toBe(186000.62);
    expect(r.uyarilar[0]).toBe("01.01.2027 tarihli tahsilat hesap tarihinden sonra, hesaba katılmadı.");
    const text = coverAccountText(inputs, r, coverInterestLabel("sabit", "24"));
    expect(text.split("\n").slice(0, 5)).toEqual([
      "KAPAK HESABI (01.01.2026 itibarıyla)",
      "Takip tarihi: 01.01.2025 · Faiz: Sözleşmedeki oran (%24)",
      "",
      "Asıl alacak: 150.000,50 TL",
      "İşlemiş faiz (takip öncesi): 0,00 TL",
    ]);
    expect(text).toContain("KALAN BORÇ: 186.000,62 TL");
    expect(coverAccount({ ...inputs, hesapTarihi: "2024-12-31" }, rates)).toEqual({
      hata: "Hesap tarihi takip tarihinden önce olamaz.",
    });
    expect(
      prefillFromUyap(
        [
          { ad: "Asıl Alacak", deger: "12.500,00" },
          { ad: "Vekalet Ücreti", deger: 3000 },
          { ad: "Toplam Masraf", deger: "845,60" },
        ],
        [{ tarih: "2026-02-01", tutar: 500 }],
      ),
    ).toEqual({
      asilAlacak: 12500,
      islemisFaiz: 0,
      masraf: 845.6,
      vekaletUcreti: 3000,
      tahsilatlar: [{ tarih: "2026-02-01", tutar: 500 }],
    });
  });

  it("reads and writes Turkish amounts", () => {
    expect(parseAmount("150.000,50")).toBe(150000.5);
    expect(parseAmount("150,000")).toBe(150000);
    expect(parseAmount("on bin")).toBe(0);
    expect(parseDecimalComma("150.000,50")).toBe(150000.5);
    expect(parseDecimalComma("x")).toBeNull();
    expect(roundKurus(1.005)).toBe(1.01);
    expect(roundKurus(2.675)).toBe(2.68);
    expect(formatAmount(1234567.8)).toBe("1.234.567,80");
  });
});
