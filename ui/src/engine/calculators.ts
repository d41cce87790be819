import { engineExports } from "./index";
import type { CeilingPeriod, InterestRate, InterestType, LaborConstants, TariffStep } from "./legalData";

// The legal calculators: court fees, attorney fee, VAT, interest, labour receivables, sentence
// execution and the enforcement-file cover account. Pure functions of their inputs and of the
// reference data the caller hands in (parts of the current legal-data snapshot, picked with
// feeYear/aautYear/laborYear). Amounts come back rounded to kuruş; dates are YYYY-MM-DD.

export interface CalcError {
  kod: string;
  mesaj: string;
}
export const isCalcError = (value: unknown): value is CalcError =>
  typeof value === "object" && value !== null && "kod" in value && "mesaj" in value;

export interface CourtFeeResult {
  davaDegeri: number;
  karar_ve_ilam_harci: number;
  pesin_harc: number;
  basvurma_harci: number;
  toplam_pesin: number;
  bakiye_harc: number;
}
export interface AttorneyFeeResult {
  davaDegeri: number;
  vekalet_ucreti: number;
  /** One row per bracket used: "₺0 – ₺600.000 (%16)" and its amount. */
  detay: { dilim: string; tutar: number }[];
}
export interface VatResult {
  matrah: number;
  /** Percent. */
  oran: number;
  kdv: number;
  toplam: number;
}

export interface InterestSlice {
  baslangic: string;
  /** The day after the slice's last day. */
  bitis: string;
  oran: number;
  gunSayisi: number;
  tutar: number;
}
export interface InterestResult {
  anapara: number;
  faizTuru: string;
  baslangic: string;
  bitis: string;
  toplamFaiz: number;
  toplam: number;
  dilimler: InterestSlice[];
  /** Days of the range without a rate. */
  uyari?: string;
}
export type InterestErrorCode = "NEGATIF_ANAPARA" | "GECERSIZ_TARIH" | "ORAN_YOK";

export interface LabourInputs {
  /** YYYY-MM-DD */
  giris: string;
  cikis: string;
  brutUcret: number;
  izinGun?: number;
  fmSaat?: number;
  haftaTatiliSaat?: number;
  genelTatilSaat?: number;
}
export interface HourlyItem {
  saat: number;
  saatBasiZamli: number;
  tutar: number;
}
export interface LabourResult {
  hizmetSuresi: { yil: number; ay: number; gun: number; toplamGun: number };
  gunlukUcret: number;
  saatlikUcret: number;
  kidem: {
    yillikBirim: number;
    tavanaTakildi: boolean;
    tutar: number;
    tavan: number;
    /** Start of the ceiling period used; null when the year's single figure applied. */
    tavanDonemi: CeilingPeriod["from"] | null;
  };
  ihbar: { haftaSayisi: number; gunSayisi: number; tutar: number };
  yillikIzin: { gunSayisi: number; tutar: number };
  fazlaMesai: HourlyItem;
  haftaTatili: HourlyItem;
  genelTatili: HourlyItem;
  toplam: number;
}

export type PenaltyKind = "sureli" | "muebbet" | "agir_muebbet";
export type Recidivism = "yok" | "ilk" | "ikinci";
export type SpecialStatus = "yok" | "kadin_0_6" | "agir_hasta" | "yas70" | "yas65_agir_hasta";
export interface SentenceInputs {
  sucTuru: string;
  cezaTuru?: PenaltyKind;
  cezaYil?: number;
  cezaAy?: number;
  cezaGun?: number;
  birdenFazlaCeza?: boolean;
  /** YYYY-MM-DD, required. */
  hapisBaslangic: string;
  mahsupGun?: number;
  /** YYYY-MM-DD; empty or absent when unknown. */
  sucTarihi?: string | null;
  orgutFaaliyeti?: boolean;
  tekerrur?: Recidivism;
  ozelDurum?: SpecialStatus;
}
export interface SentenceResult {
  baslangic: string;
  /** Fixed terms only. */
  cezaBitis: string | null;
  toplamGun: number | null;
  /** null: conditional release does not apply ("Uygulanmaz"). */
  ks: { tarih: string; gun: number; yazi: string; dayanak: string } | null;
  ds: { tarih: string; kapiAy: number; dayanak: string; aciklama: string } | null;
  dsErken: { tarih: string; kapiAy: number; dayanak: string; kosul: string } | null;
  uygulananlar: string[];
  uyarilar: string[];
}
export interface SentenceCategory {
  id: string;
  group: string;
  label: string;
  /** "1/2", "2/3" or "3/4" for fixed terms. */
  ratio: string;
  basis: string;
  /** Shown above the form; null for most categories. */
  note: string | null;
}

export type CoverInterestType = Exclude<InterestType, "kanuni_temerrut"> | "sabit";
export interface Collection {
  tarih: string;
  tutar: number;
}
export interface CoverInputs {
  /** Numbers, or the text as typed (read like an amount field: "150.000,50", "150,000"). */
  asilAlacak: number | string;
  islemisFaiz?: number | string;
  masraf?: number | string;
  vekaletUcreti?: number | string;
  takipTarihi: string;
  hesapTarihi: string;
  faizTuru: CoverInterestType;
  /** Fraction per year (24 % → 0.24); `sabit` only. */
  sabitOran?: number;
  tahsilatlar?: { tarih: string; tutar: number | string }[];
  /** Names the file when the account was prefilled from UYAP; first line of the text account. */
  kunye?: string;
}
export interface CoverStep {
  tarih: string;
  olay: string;
  asil: number;
  faiz: number;
  masraf: number;
}
export interface CoverResult {
  takipSonrasiFaiz: number;
  tahsilatToplam: number;
  kalan: { asil: number; islemisFaiz: number; takipSonrasiFaiz: number; masraf: number; toplam: number };
  adimlar: CoverStep[];
  uyarilar: string[];
}
export interface CoverError {
  hata: string;
}
export interface CoverPrefill {
  asilAlacak: number;
  islemisFaiz: number;
  masraf: number;
  vekaletUcreti: number;
  tahsilatlar: Collection[];
}

interface CalculatorExports {
  calcCourtFees(value: number, rates: string): string;
  calcAttorneyFee(value: number, steps: string): string;
  calcVat(base: number, rate: number): string;
  calcInterest(principal: string, start: string, end: string, type: string, rates: string): string;
  calcLabourReceivables(inputs: string, constants: string): string;
  calcSentenceExecution(inputs: string): string;
  calcSentenceCategories(): string;
  calcSentenceNotes(): string;
  calcSentenceDurationText(days: number): string;
  calcCoverAccount(inputs: string, rates: string): string;
  calcCoverAccountText(inputs: string, result: string, label: string): string;
  calcCoverInterestLabel(type: string, rateText: string): string;
  calcPrefillFromUyap(rows: string, collections: string): string;
  calcParseAmount(text: string): number;
  calcParseDecimalComma(text: string): string;
  calcRoundKurus(value: number): number;
  calcFormatAmount(value: number): string;
}

const calc = () => engineExports<CalculatorExports>();

/** Fee rates of one year (`snapshot.feeRates[feeYear(snapshot, year)]`). */
export const courtFees = (value: number, rates: Record<string, number>): CourtFeeResult =>
  JSON.parse(calc().calcCourtFees(value, JSON.stringify(rates))) as CourtFeeResult;

/** Tariff brackets of one year (`snapshot.aautSteps[aautYear(snapshot, year)]`); 0 and no rows for value ≤ 0. */
export const attorneyFee = (value: number, steps: TariffStep[]): AttorneyFeeResult =>
  JSON.parse(calc().calcAttorneyFee(value, JSON.stringify(steps))) as AttorneyFeeResult;

export const vat = (base: number, ratePercent: number): VatResult =>
  JSON.parse(calc().calcVat(base, ratePercent)) as VatResult;

/**
 * Simple interest over the type's rate periods. `principal` may be the text as typed: dots are
 * dropped and the comma is the decimal sign ("150.000,50").
 */
export const interest = (
  principal: number | string,
  start: string,
  end: string,
  type: InterestType | (string & {}),
  rates: InterestRate[],
): InterestResult | (CalcError & { kod: InterestErrorCode }) =>
  JSON.parse(calc().calcInterest(JSON.stringify(principal), start, end, type, JSON.stringify(rates))) as
    | InterestResult
    | (CalcError & { kod: InterestErrorCode });

/** Constants of the exit year (`snapshot.laborConstants[laborYear(snapshot, exitYear)]`). */
export const labourReceivables = (inputs: LabourInputs, constants: LaborConstants): LabourResult | CalcError =>
  JSON.parse(calc().calcLabourReceivables(JSON.stringify(inputs), JSON.stringify(constants))) as
    | LabourResult
    | CalcError;

export const sentenceExecution = (inputs: SentenceInputs): SentenceResult | CalcError =>
  JSON.parse(calc().calcSentenceExecution(JSON.stringify(inputs))) as SentenceResult | CalcError;

/** The 18 categories in display order, grouped by `group`. */
export const sentenceCategories = (): SentenceCategory[] =>
  JSON.parse(calc().calcSentenceCategories()) as SentenceCategory[];

/** Fixed notes: `sonuc` under every result, `form` under the form. */
export const sentenceNotes = (): { sonuc: string[]; form: string[] } =>
  JSON.parse(calc().calcSentenceNotes()) as { sonuc: string[]; form: string[] };

/** "10 yıl 2 gün" for "Toplam infaz süresi: …". */
export const sentenceDurationText = (days: number): string => calc().calcSentenceDurationText(days);

export const coverAccount = (inputs: CoverInputs, interestRates: InterestRate[]): CoverResult | CoverError =>
  JSON.parse(calc().calcCoverAccount(JSON.stringify(inputs), JSON.stringify(interestRates))) as
    | CoverResult
    | CoverError;

export const isCoverError = (value: CoverResult | CoverError): value is CoverError => "hata" in value;

/** The plain-text account; `interestLabel` from `coverInterestLabel`. */
export const coverAccountText = (inputs: CoverInputs, result: CoverResult, interestLabel: string): string =>
  calc().calcCoverAccountText(JSON.stringify(inputs), JSON.stringify(result), interestLabel);

/** "Sözleşmedeki oran (%24)" for `sabit` with the rate as typed ("?" when empty), else the type's label. */
export const coverInterestLabel = (type: CoverInterestType, ratePercentText = ""): string =>
  calc().calcCoverInterestLabel(type, ratePercentText);

/** From a mirrored enforcement file: rows `{ad, deger}` (deger a number or text), collections `{tarih, tutar}`. */
export const prefillFromUyap = (
  accountRows: { ad: string; deger: number | string }[],
  collections: { tarih: string; tutar: number | string }[],
): CoverPrefill =>
  JSON.parse(calc().calcPrefillFromUyap(JSON.stringify(accountRows), JSON.stringify(collections))) as CoverPrefill;

/** An amount field as typed: "150.000,50" → 150000.5, "150,000" → 150000; unreadable → 0. */
export const parseAmount = (text: string): number => calc().calcParseAmount(text);

/** The interest principal field: dots dropped, comma as decimal sign; null when not a number. */
export const parseDecimalComma = (text: string): number | null =>
  JSON.parse(calc().calcParseDecimalComma(text)) as number | null;

/** Half away from zero, at the value's decimal meaning (1.005 → 1.01). */
export const roundKurus = (value: number): number => calc().calcRoundKurus(value);

/** "1.234.567,80": Turkish grouping, exactly two decimals. */
export const formatAmount = (value: number): string => calc().calcFormatAmount(value);
