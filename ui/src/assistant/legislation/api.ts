// Statute articles from the backend: the ranked search (with the table's full-text search as its
// fallback), one article with its Gazette changes, history and earlier texts, and the user's stars.
import { backend } from "../../core/backend/client";
import { callServerFunctionJson } from "../../core/backend/serverFunction";
import { logAction, logClientEvent } from "../../core/backend/telemetry";
import { maskePaketi } from "../../core/masking";

export interface Statute {
  id: string;
  law_code: string;
  law_number: string | null;
  law_name: string;
  article_number: string;
  title: string | null;
  text: string;
  source_url: string | null;
  status: string;
  metin_tarihi: string | null;
}

export interface GazetteChange {
  rg_date: string;
  rg_no: string | null;
  title: string;
  url: string | null;
  excerpt: string | null;
}

export interface Amendment {
  change_kind: string;
  change_date: string | null;
  amending_law_no: string | null;
  /** The amendment's note as the source gives it. */
  raw: string | null;
}

export interface StatuteVersion {
  version_no: number;
  text: string;
  captured_at: string | null;
}

export const statuteColumns = "id,law_code,law_number,law_name,article_number,title,text,source_url,status,metin_tarihi";
const searchLimit = 20;
const tableLimit = 50;
const maxQueryWords = 40;

export interface SearchOptions {
  lawCodes?: string[];
  limit?: number;
  silent?: boolean;
}

export interface SearchOutcome {
  results: Statute[];
  engine: "hybrid" | "fts";
}

// The fallback goes into a URL: placeholders carry nothing to search for, and a long text is cut
// to its first words.
function fallbackQuery(masked: string): string {
  return masked
    .replace(/\[[A-ZÇĞİÖŞÜ_]+_\d{1,4}\]/g, " ")
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, maxQueryWords)
    .join(" ");
}

async function tableSearch(query: string, lawCodes: string[]): Promise<Statute[]> {
  let request = backend.from("statutes").select(statuteColumns);
  if (lawCodes.length) request = request.in("law_code", lawCodes);
  request = query
    ? request.textSearch("search_vector", query, { config: "simple", type: "websearch" })
    : request.order("law_code").order("article_order");
  const { data, error } = await request.limit(tableLimit);
  if (error) throw new Error(error.message);
  return (data ?? []) as Statute[];
}

export async function searchStatutes(query: string, options: SearchOptions = {}): Promise<SearchOutcome> {
  const started = Date.now();
  const lawCodes = options.lawCodes ?? [];
  const trimmed = query.trim();
  let outcome: SearchOutcome;
  if (trimmed) {
    const masked = maskePaketi().gizleSorgu(trimmed);
    try {
      const body: Record<string, unknown> = { type: "mevzuat", query: masked, limit: Math.min(options.limit ?? searchLimit, searchLimit) };
      if (lawCodes.length) body.law_codes = lawCodes;
      const response = await callServerFunctionJson<{ results?: Statute[] }>("morun-search", body);
      outcome = { results: response.results ?? [], engine: "hybrid" };
    } catch (error) {
      console.warn("[searchStatutes] hybrid arama düştü, FTS fallback:", error);
      outcome = { results: await tableSearch(fallbackQuery(masked), lawCodes), engine: "fts" };
    }
  } else {
    outcome = { results: await tableSearch("", lawCodes), engine: "fts" };
  }
  if (!options.silent) {
    const props = { mode: "mevzuat", engine: outcome.engine, ms: Date.now() - started, filters: lawCodes.length > 0, n: outcome.results.length };
    void logClientEvent(outcome.results.length ? "search_done" : "search_empty", props);
  }
  return outcome;
}

/** The question and codes a stored `mevzuat` conversation was last searched with. */
export async function readSearchSnapshot(chatId: string): Promise<{ query: string; lawCodes: string[] }> {
  const { data, error } = await backend.from("chats").select("last_query, last_filters").eq("id", chatId).maybeSingle();
  if (error) throw new Error(error.message);
  if (!data) throw new Error("Bu arama bulunamadı.");
  const row = data as { last_query: string | null; last_filters: { law_codes?: unknown } | null };
  const codes = row.last_filters?.law_codes;
  return { query: row.last_query ?? "", lawCodes: Array.isArray(codes) ? codes.filter((c): c is string => typeof c === "string") : [] };
}

// Misses and failures are remembered too: an article asked for again is not fetched again.
const statuteCache = new Map<string, Promise<Statute | null>>();

export function fetchStatute(lawCode: string, articleNumber: string): Promise<Statute | null> {
  const key = `${lawCode}::${articleNumber}`;
  let found = statuteCache.get(key);
  if (!found) {
    found = Promise.resolve(backend.from("statutes").select(statuteColumns).eq("law_code", lawCode).eq("article_number", articleNumber).maybeSingle())
      .then(({ data, error }) => {
        if (error) throw new Error(error.message);
        return (data as Statute | null) ?? null;
      })
      .catch((error: unknown) => {
        console.warn("[fetchStatute]", error);
        return null;
      });
    statuteCache.set(key, found);
  }
  return found;
}

export interface ArticleHistory {
  pending: GazetteChange[];
  amendments: Amendment[];
  versions: StatuteVersion[];
}

/** Gazette changes after the text's date (all when it is unknown), newest first; history; earlier texts. */
export async function fetchArticleHistory(statute: Statute): Promise<ArticleHistory> {
  const [links, amendments, versions] = await Promise.all([
    backend.from("rg_item_statutes").select("excerpt, rg_items(rg_date, rg_no, title, url)").eq("statute_id", statute.id),
    backend.from("statute_amendments").select("change_kind, change_date, amending_law_no, raw").eq("statute_id", statute.id)
      .order("change_date", { ascending: false, nullsFirst: false }),
    backend.from("statute_versions").select("version_no, text, captured_at").eq("statute_id", statute.id).order("version_no", { ascending: false }),
  ]);
  const pending: GazetteChange[] = [];
  for (const row of (links.data ?? []) as unknown as { excerpt: string | null; rg_items: Omit<GazetteChange, "excerpt"> | null }[]) {
    if (!row.rg_items) continue;
    if (statute.metin_tarihi && row.rg_items.rg_date <= statute.metin_tarihi) continue;
    pending.push({ ...row.rg_items, excerpt: row.excerpt });
  }
  pending.sort((a, b) => b.rg_date.localeCompare(a.rg_date));
  return { pending, amendments: (amendments.data ?? []) as Amendment[], versions: (versions.data ?? []) as StatuteVersion[] };
}

export interface SavedStatute {
  id: string;
  statute_id: string;
  visibility: "private" | "org";
  user_id: string;
  created_at: string;
  statutes: Pick<Statute, "id" | "law_code" | "article_number" | "law_name" | "title"> | null;
}

export async function listSavedStatutes(): Promise<SavedStatute[]> {
  const { data, error } = await backend
    .from("saved_statutes")
    .select("id, statute_id, visibility, user_id, created_at, statutes(id, law_code, article_number, law_name, title)")
    .order("created_at", { ascending: false });
  if (error) throw new Error(error.message);
  return ((data ?? []) as unknown as SavedStatute[]).filter((row) => row.statutes);
}

export async function saveStatute(statuteId: string, caseFileId?: string | null): Promise<void> {
  const { error } = await backend.from("saved_statutes").insert({ statute_id: statuteId, case_file_id: caseFileId ?? null });
  if (error && !error.code?.startsWith("23")) throw new Error(error.message);
  void logAction("save_statute", { case: Boolean(caseFileId) });
}

export async function unsaveStatute(statuteId: string): Promise<void> {
  const { data } = await backend.auth.getSession();
  const uid = data.session?.user.id;
  if (!uid) return;
  const { error } = await backend.from("saved_statutes").delete().eq("statute_id", statuteId).eq("user_id", uid);
  if (error) throw new Error(error.message);
}

export async function shareSavedStatute(id: string, shared: boolean): Promise<void> {
  const { error } = await backend.from("saved_statutes").update({ visibility: shared ? "org" : "private" }).eq("id", id);
  if (error) throw new Error(error.message);
}

/** The legislation portal's page of a law ("KHK-<n>" are decree laws); none for other codes. */
export function portalLink(lawNumber: string | null): string | null {
  if (!lawNumber) return null;
  const decree = /^KHK-(\d+)$/i.exec(lawNumber);
  if (!decree && !/^\d+$/.test(lawNumber)) return null;
  const number = decree ? decree[1] : lawNumber;
  return `https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=${number}&MevzuatTur=${decree ? 4 : 1}&MevzuatTertip=5`;
}
