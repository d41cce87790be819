// Official Gazette alerts: Gazette changes that concern the user's starred articles (or their
// laws), name a stored article, or are a law or decree law, grouped per item and law, starred hits
// first. Results are cached per "<lookbackDays>|<limit>" in memory and on the device for 12 hours,
// tied to the user id; dismissing hides an item at once in every cached list.
import { backend } from "../../core/backend/client";
import { local } from "../../data/storage";

export interface AlertRef {
  article: string | null;
  changeKind: string;
  excerpt: string | null;
  savedHit: boolean;
}

export interface RgAlert {
  itemId: string;
  rgDate: string;
  rgNo: string | null;
  title: string;
  url: string | null;
  category: string | null;
  lawNumber: string | null;
  lawCode: string | null;
  lawName: string | null;
  refs: AlertRef[];
  savedHit: boolean;
}

export interface AlertResult {
  alerts: RgAlert[];
  dismissedItemIds: string[];
}

const cacheKey = "doravek.rgAlerts.v1";
const maxAge = 12 * 60 * 60 * 1000;
const lawCategories = ["KANUN", "KANUN HÜKMÜNDE KARARNAME"];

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

interface LinkRow {
  item_id: string;
  statute_id: string | null;
  law_number: string | null;
  law_code: string | null;
  law_name: string | null;
  article_number: string | null;
  change_kind: string;
  excerpt: string | null;
  rg_items: { id: string; rg_date: string; rg_no: string | null; title: string; url: string | null; category: string | null } | null;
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
    const dismissed = new Set((dismissals.data ?? []).map((d) => d.item_id as string));
    const savedIds = new Set<string>();
    const savedLaws = new Set<string>();
    for (const row of (saved.data ?? []) as unknown as { statute_id: string; statutes: { law_number: string | null } | null }[]) {
      savedIds.add(row.statute_id);
      if (row.statutes?.law_number) savedLaws.add(row.statutes.law_number);
    }
    const groups = new Map<string, RgAlert>();
    const dismissedSeen = new Set<string>();
    for (const row of (links.data ?? []) as unknown as LinkRow[]) {
      const item = row.rg_items;
      if (!item) continue;
      const concerns = (row.statute_id !== null && savedIds.has(row.statute_id)) || (row.law_number !== null && savedLaws.has(row.law_number));
      const qualifies = concerns || row.statute_id !== null || lawCategories.includes((item.category ?? "").toUpperCase());
      if (!qualifies) continue;
      if (dismissed.has(item.id)) {
        dismissedSeen.add(item.id);
        continue;
      }
      const groupKey = `${item.id}|${row.law_number ?? ""}`;
      let alert = groups.get(groupKey);
      if (!alert) {
        alert = { itemId: item.id, rgDate: item.rg_date, rgNo: item.rg_no, title: item.title, url: item.url, category: item.category,
          lawNumber: row.law_number, lawCode: row.law_code, lawName: row.law_name, refs: [], savedHit: false };
        groups.set(groupKey, alert);
      }
      alert.lawCode ??= row.law_code;
      alert.lawName ??= row.law_name;
      alert.refs.push({ article: row.article_number, changeKind: row.change_kind, excerpt: row.excerpt, savedHit: concerns });
      alert.savedHit ||= concerns;
    }
    const alerts = [...groups.values()]
      .sort((a, b) => Number(b.savedHit) - Number(a.savedHit) || b.rgDate.localeCompare(a.rgDate))
      .slice(0, limit);
    const result = { alerts, dismissedItemIds: [...dismissedSeen] };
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
