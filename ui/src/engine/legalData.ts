import { engineExports } from "./index";

// Legal reference data: holidays, court-fee rates, the attorney-fee tariff, interest periods,
// sentence-execution ratios and labour constants. The engine builds snapshots (built-in, from the
// local cache, from the six backend tables); the interface's store keeps the current one.

export type InterestType = "yasal" | "kanuni_temerrut" | "ticari_temerrut" | "avans";
export type LegalDataSource = "bundled" | "cache" | "server";

export interface Holiday {
  name: string;
  half: boolean;
}
export interface HolidayRow extends Holiday {
  /** YYYY-MM-DD */
  date: string;
}
export interface TariffStep {
  /** TL; null for the open top bracket. */
  upperLimit: number | null;
  /** In percent: 16 means 16 %. */
  percentage: number;
}
export interface InterestRate {
  type: InterestType | (string & {});
  periodStart: string;
  periodEnd: string | null;
  /** Fraction per year: 0.24 means 24 %. */
  rate: number;
  source: string;
}
export interface InfazRule {
  kategori: string;
  kosulluSalivermeOrani: number;
  denetimliKapiAy: number;
  legalRef: string | null;
  notlar: string | null;
}
export interface CeilingPeriod {
  from: string;
  value: number;
}
export interface LaborConstants {
  kidemTavani30Gun: number;
  /** Sorted by `from`. */
  kidemTavaniDonemleri: CeilingPeriod[];
  aylikCalismaSaati: number;
  fazlaMesaiZamOrani: number;
  haftaTatiliZamOrani: number;
  genelTatilZamOrani: number;
}
export interface LegalSnapshot {
  /** YYYY-MM-DD → holiday */
  holidays: Record<string, Holiday>;
  /** year → key (karar_orani, pesin_orani, basvurma_harci, maktu_karar_harci, vekalet_suret_harci) → value */
  feeRates: Record<string, Record<string, number>>;
  aautSteps: Record<string, TariffStep[]>;
  interestRates: InterestRate[];
  infazRules: Record<string, InfazRule[]>;
  laborConstants: Record<string, LaborConstants>;
  unverified: { fees: boolean; aaut: boolean; labor: boolean };
  verifiedAt: {
    fees: string | null;
    aaut: string | null;
    interest: string | null;
    infaz: string | null;
    labor: string | null;
  };
  /** Milliseconds since the epoch of the last backend refresh; 0 for the built-in data. */
  fetchedAt: number;
  source: LegalDataSource;
}
/** What is written to local storage: the snapshot without `source`, holidays as rows. */
export type LegalDataCache = Omit<LegalSnapshot, "source" | "holidays"> & { holidays: HolidayRow[] };

/**
 * The rows of the six backend tables as read; a table whose read failed is null or absent.
 * Columns: legal_holidays (date, name, half); legal_fee_rates (year, key, value, source,
 * verified_at); legal_aaut_tariff (year, step_order, upper_limit, percentage, source, verified_at);
 * legal_interest_rates (type, period_start, period_end, rate, source, verified_at);
 * legal_infaz_rules (effective_year, category, kosullu_orani, denetimli_kapisi_ay, legal_ref, notes,
 * verified_at); legal_labor_constants (year, key, value, valid_from, source, verified_at).
 */
export interface LegalDataTables {
  legal_holidays?: unknown[] | null;
  legal_fee_rates?: unknown[] | null;
  legal_aaut_tariff?: unknown[] | null;
  legal_interest_rates?: unknown[] | null;
  legal_infaz_rules?: unknown[] | null;
  legal_labor_constants?: unknown[] | null;
}

export interface SeveranceCeiling {
  value: number;
  /** The period in force; null when every period starts later (the year's figure is used). */
  period: CeilingPeriod | null;
}

interface LegalDataExports {
  legalDataBuiltin(): string;
  legalDataFromCache(cache: string): string;
  legalDataFromTables(tables: string, nowMs: number): string;
  legalDataRefreshDue(source: string, fetchedAt: number, nowMs: number): boolean;
  legalDataPickYear(years: string, requested: number): number;
  legalDataIsEstimated(rates: string, type: string): boolean;
  legalDataInterestTypeLabel(type: string): string;
  legalDataSeveranceCeilingAt(constants: string, isoDay: string): string;
}

const legal = () => engineExports<LegalDataExports>();

/** The data the program ships with (`source` "bundled", everything unverified). */
export const builtinLegalData = (): LegalSnapshot => JSON.parse(legal().legalDataBuiltin()) as LegalSnapshot;

/** A snapshot from the stored cache text; null when it does not parse or lacks its core parts. */
export const legalDataFromCache = (cacheText: string): LegalSnapshot | null =>
  JSON.parse(legal().legalDataFromCache(cacheText)) as LegalSnapshot | null;

/** A snapshot from the backend rows; null when holidays, fee rates or the tariff could not be read. */
export const legalDataFromTables = (tables: LegalDataTables, nowMs: number): LegalSnapshot | null =>
  JSON.parse(legal().legalDataFromTables(JSON.stringify(tables), nowMs)) as LegalSnapshot | null;

export function toLegalDataCache(snapshot: LegalSnapshot): LegalDataCache {
  const { source: _source, holidays, ...rest } = snapshot;
  void _source;
  return {
    ...rest,
    holidays: Object.entries(holidays).map(([date, h]) => ({ date, name: h.name, half: h.half })),
  };
}

/** Built-in data is always replaced when possible; other data at most once a day. */
export const legalDataRefreshDue = (snapshot: LegalSnapshot, nowMs: number): boolean =>
  legal().legalDataRefreshDue(snapshot.source, snapshot.fetchedAt, nowMs);

const pickYear = (table: Record<string, unknown>, requested: number): number =>
  legal().legalDataPickYear(
    JSON.stringify(Object.keys(table).map(Number).filter(Number.isInteger)),
    requested,
  );

/** Among the years present, the greatest not after `year`; else the first; else `year`. */
export const feeYear = (snapshot: LegalSnapshot, year: number): number => pickYear(snapshot.feeRates, year);
export const aautYear = (snapshot: LegalSnapshot, year: number): number => pickYear(snapshot.aautSteps, year);
export const laborYear = (snapshot: LegalSnapshot, year: number): number =>
  pickYear(snapshot.laborConstants, year);

/** True when any rate of that type is an estimate ("tahmin" in its source). */
export const isEstimated = (rates: InterestRate[], type: string): boolean =>
  legal().legalDataIsEstimated(JSON.stringify(rates), type);

export const interestTypeLabel = (type: string): string => legal().legalDataInterestTypeLabel(type);

/** The severance ceiling in force on `isoDay` (YYYY-MM-DD); null for an invalid day. */
export const severanceCeilingAt = (constants: LaborConstants, isoDay: string): SeveranceCeiling | null =>
  JSON.parse(legal().legalDataSeveranceCeilingAt(JSON.stringify(constants), isoDay)) as SeveranceCeiling | null;
