// Official Gazette alerts: Gazette changes that concern the user's starred articles (or their
// laws), name a stored article, or are a law or decree law, grouped per item and law, starred hits
// first. Results are cached per "<lookbackDays>|<limit>" in memory and on the device for 12 hours,
// tied to the user id; dismissing hides an item at once in every cached list.
import { backend } from "../../core/backend/client";
import { local } from "../../data/storage";
import { gazetteAlerts, type AlertResult } from "../../engine/legislation";

export type { AlertResult, RgAlert } from "../../engine/legislation";

const cacheKey = "doravek.rgAlerts.v1";
const maxAge = 12 * 60 * 60 * 1000;

interface Stored {
  uid: string;
  at: number;
  veri: Record<string, AlertResult>;
}

let memory: Stored | null = null;
const loading = new Map<string, Promise<AlertResult>>();
const listeners = new Set<() => void>();

function readStored(uid: string): Stored {
  if (memory && memory.uid === uid && Date.now() - memory.at < maxAge) return memory;
  try {
    const parsed = JSON.parse(local.get(cacheKey) ?? "null") as Stored | null;
    if (parsed && parsed.uid === uid && Date.now() - parsed.at < maxAge && parsed.veri) return (memory = parsed);
  } catch {
    /* a broken cache is no cache */
  }
  local.remove(cacheKey);
  return (memory = { uid, at: Date.now(), veri: {} });
}

function writeStored(stored: Stored) {
  memory = stored;
  local.set(cacheKey, JSON.stringify(stored));
  for (const listener of listeners) listener();
}

export function subscribeAlerts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function cachedAlerts(uid: string, key: string): AlertResult | null {
  return readStored(uid).veri[key] ?? null;
}

export function clearAlertCache() {
  memory = null;
  local.remove(cacheKey);
  for (const listener of listeners) listener();
}

export async function loadAlerts(uid: string, lookbackDays: number, limit: number): Promise<AlertResult> {
  const key = `${lookbackDays}|${limit}`;
  const running = loading.get(key);
  if (running) return running;
  const since = new Date(Date.now() - lookbackDays * 86_400_000).toISOString().slice(0, 10);
  const load = (async () => {
    const [links, dismissals, saved] = await Promise.all([
      backend.from("rg_item_statutes")
        .select("item_id, statute_id, law_number, law_code, law_name, article_number, change_kind, excerpt, rg_items!inner(id, rg_date, rg_no, title, url, category)")
        .gte("rg_items.rg_date", since),
      backend.from("rg_alert_dismissals").select("item_id"),
      backend.from("saved_statutes").select("statute_id, statutes(id, law_number)"),
    ]);
    const failure = links.error ?? dismissals.error ?? saved.error;
    if (failure) throw new Error(failure.message);
    const stars = ((saved.data ?? []) as unknown as { statute_id: string; statutes: { law_number: string | null } | null }[]).map((row) => ({
      statute_id: row.statute_id,
      law_number: row.statutes?.law_number ?? null,
    }));
    const dismissed = (dismissals.data ?? []).map((d) => d.item_id as string);
    const result = gazetteAlerts(links.data ?? [], dismissed, stars, limit);
    const stored = readStored(uid);
    writeStored({ ...stored, at: Date.now(), veri: { ...stored.veri, [key]: result } });
    return result;
  })();
  loading.set(key, load);
  try {
    return await load;
  } finally {
    loading.delete(key);
  }
}

export async function dismissAlert(uid: string, itemId: string): Promise<void> {
  const stored = readStored(uid);
  const veri: Record<string, AlertResult> = {};
  for (const [key, result] of Object.entries(stored.veri))
    veri[key] = { alerts: result.alerts.filter((a) => a.itemId !== itemId), dismissedItemIds: [...new Set([...result.dismissedItemIds, itemId])] };
  writeStored({ ...stored, veri });
  const { error } = await backend.from("rg_alert_dismissals").insert({ item_id: itemId });
  if (error && !error.code?.startsWith("23")) console.warn("rg alert dismiss:", error);
}

export async function restoreAlerts(uid: string, key: string): Promise<void> {
  const ids = readStored(uid).veri[key]?.dismissedItemIds ?? [];
  if (ids.length) {
    const { error } = await backend.from("rg_alert_dismissals").delete().in("item_id", ids);
    if (error) console.warn("rg alert restore:", error);
  }
  clearAlertCache();
}
