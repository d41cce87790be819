// The one process-wide snapshot of legal reference data. It starts from the data built into the
// engine, is replaced at start by the local cache, and at most once a day by the six backend
// tables. Every change reaches the deadline engine's holiday calendar and the listeners.
import { setDeadlineHolidays } from "../../engine/deadlines";
import {
  type LegalDataTables,
  type LegalSnapshot,
  builtinLegalData,
  legalDataFromCache,
  legalDataFromTables,
  legalDataRefreshDue,
  toLegalDataCache,
} from "../../engine/legalData";
import { local } from "../../data/storage";

export const legalDataCacheKey = "morun.legal_data.v2";
const retiredCacheKey = "morun.legal_data.v1";

/** The tables and the columns read from each, in the order the snapshot builder expects. */
export const legalDataColumns = {
  legal_holidays: "date, name, half",
  legal_fee_rates: "year, key, value, source, verified_at",
  legal_aaut_tariff: "year, step_order, upper_limit, percentage, source, verified_at",
  legal_interest_rates: "type, period_start, period_end, rate, source, verified_at",
  legal_infaz_rules: "effective_year, category, kosullu_orani, denetimli_kapisi_ay, legal_ref, notes, verified_at",
  legal_labor_constants: "year, key, value, valid_from, source, verified_at",
} as const;
export type LegalTable = keyof typeof legalDataColumns;

/** Reads one table's rows; null (or a throw) when the read failed. */
export type TableReader = (table: LegalTable, columns: string) => Promise<unknown[] | null>;

type Listener = (snapshot: LegalSnapshot) => void;

let current: LegalSnapshot | undefined;
const listeners = new Set<Listener>();
let refreshing: Promise<void> | undefined;

function install(snapshot: LegalSnapshot): void {
  current = snapshot;
  setDeadlineHolidays(snapshot.holidays);
}

/** The current snapshot (the built-in data until the cache or the backend has provided more). */
export function legalData(): LegalSnapshot {
  if (!current) current = builtinLegalData();
  return current;
}

/** Start-up: drops the retired cache and takes the cached snapshot when it parses. */
export function loadLegalData(): LegalSnapshot {
  local.remove(retiredCacheKey);
  const text = local.get(legalDataCacheKey);
  const cached = text === null ? null : legalDataFromCache(text);
  // The built-in holidays are installed too, so the deadline calendar always matches the snapshot.
  const snapshot = cached ?? builtinLegalData();
  install(snapshot);
  return snapshot;
}

/** Registers a listener called with each new snapshot; returns the unsubscribe. */
export function subscribeLegalData(listener: Listener): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

async function readSafely(read: TableReader, table: LegalTable): Promise<unknown[] | null> {
  try {
    const rows = await read(table, legalDataColumns[table]);
    return Array.isArray(rows) ? rows : null;
  } catch {
    return null;
  }
}

async function refresh(read: TableReader, now: () => number): Promise<void> {
  if (!legalDataRefreshDue(legalData(), now())) return;
  const names = Object.keys(legalDataColumns) as LegalTable[];
  const rows = await Promise.all(names.map((name) => readSafely(read, name)));
  const tables: LegalDataTables = Object.fromEntries(names.map((name, i) => [name, rows[i]]));
  const next = legalDataFromTables(tables, now());
  if (!next) {
    console.warn("[legal-data] fetch error");
    return;
  }
  install(next);
  local.set(legalDataCacheKey, JSON.stringify(toLegalDataCache(next)));
  for (const listener of [...listeners]) {
    try {
      listener(next);
    } catch (error) {
      console.warn("[legal-data] listener failed", error);
    }
  }
}

/**
 * Refreshes from the backend when due. Never rejects: a failure keeps the current snapshot.
 * Calls made while one refresh runs share it.
 */
export function refreshLegalData(read: TableReader, now: () => number = Date.now): Promise<void> {
  refreshing ??= refresh(read, now)
    .catch((error: unknown) => console.warn("[legal-data] fetch threw", error))
    .finally(() => (refreshing = undefined));
  return refreshing;
}
