// The backend calls of case-law search and the decision pane: the archive and live searches, the
// full text, citations, later history, summaries, stars and feedback.
import { backend } from "../../core/backend/client";
import { callServerFunctionJson, isConnectionDrop } from "../../core/backend/serverFunction";
import { ServerError } from "../../core/backend/serverError";
import { logAction } from "../../core/backend/telemetry";
import { waitRescuedResult } from "../conversations/store";

export interface Decision {
  id: string;
  court: string;
  chamber?: string | null;
  case_number?: string | null;
  case_date?: string | null;
  title?: string | null;
  content?: string | null;
  summary?: string | null;
  legal_principle?: string | null;
  category?: string | null;
  keywords?: unknown;
  cited_laws?: string[] | null;
  outcome?: string | null;
  source_url?: string | null;
  source_name?: string | null;
  snippet?: string | null;
  live?: boolean;
}

export interface SearchFilters {
  court?: string[];
  category?: string[];
  outcome?: string;
  dateFrom?: string;
  dateTo?: string;
  chamber?: string;
  kararTipi?: string;
}

export interface SearchResponse {
  results: Decision[];
  live_recommended?: boolean;
  mode?: string;
  inferred_filters?: SearchFilters;
  tazelik?: unknown;
  yerlesik_ictihat?: unknown[];
  taraf?: unknown;
  karsi_yon?: unknown[];
  notice?: string | null;
  derived_query?: string | null;
  error?: string;
}

export interface LiveResponse {
  results: Decision[];
  live_kind?: string;
  live_source?: string;
  live_order?: string[];
}

export const noResultMessage = "Arama sonucu alınamadı, lütfen tekrar deneyin.";
export const decisionColumns = "id,court,chamber,case_number,case_date,title,summary,legal_principle,category,keywords,cited_laws,outcome,source_url,source_name";

export const isUuid = (id: string) => /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(id);

/** Empty values are left out, so a filter signature does not change with them. */
export function cleanFilters(filters: SearchFilters): SearchFilters {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(filters)) {
    if (value === undefined || value === null || value === "" || (Array.isArray(value) && value.length === 0)) continue;
    out[key] = value;
  }
  return out as SearchFilters;
}

export interface ArchiveRequest {
  query: string;
  doc_text?: string;
  limit: number;
  filters: SearchFilters;
  isId: string;
}

/**
 * The archive search. A dropped connection is healed from the recovery row the server leaves
 * under `isId` (45 seconds, 10 when offline).
 */
export async function searchArchive(request: ArchiveRequest, cancelled: () => boolean = () => false): Promise<SearchResponse> {
  let response: SearchResponse | null;
  try {
    response = await callServerFunctionJson<SearchResponse>("morun-search", request);
  } catch (error) {
    if (error instanceof ServerError || !isConnectionDrop(error)) throw error;
    const offline = typeof navigator !== "undefined" && navigator.onLine === false;
    const rescued = await waitRescuedResult(request.isId, offline ? 10_000 : 45_000, cancelled);
    response = (rescued?.veri as SearchResponse | undefined) ?? null;
  }
  if (!response || typeof response !== "object") throw new Error(noResultMessage);
  if (response.error) throw new Error(response.error);
  if (!Array.isArray(response.results)) throw new Error(noResultMessage);
  return response;
}

export async function searchLive(body: object): Promise<LiveResponse> {
  const response = await callServerFunctionJson<LiveResponse>("morun-search", { ...body, live: true, limit: 12 });
  return { ...response, results: (response.results ?? []).map((d) => ({ ...d, live: true })) };
}

export async function fetchDecisionContent(id: string): Promise<string | null> {
  const { data, error } = await backend.from("court_decisions").select("content").eq("id", id).maybeSingle();
  if (error) throw new Error(error.message);
  return (data?.content as string | null | undefined) ?? null;
}

export async function fetchDecision(id: string): Promise<Decision | null> {
  const { data, error } = await backend.from("court_decisions").select(`${decisionColumns},content`).eq("id", id).maybeSingle();
  if (error) throw new Error(error.message);
  return (data as Decision | null) ?? null;
}

/** How often each archive decision is cited; live ids are never asked for. */
export async function citationCounts(ids: string[]): Promise<Record<string, number>> {
  const uuids = ids.filter(isUuid);
  if (!uuids.length) return {};
  const { data, error } = await backend.rpc("citation_counts", { p_ids: uuids });
  if (error) throw new Error(error.message);
  const out: Record<string, number> = {};
  for (const row of (data ?? []) as { cited_id: string; cnt: number }[]) out[row.cited_id] = Number(row.cnt);
  return out;
}

export interface CitationGraph {
  citing: (Decision & { paragraphs?: string[] })[];
  cited: Decision[];
  citingTotal: number;
  citedTotal: number;
}

export async function citationGraph(id: string): Promise<CitationGraph> {
  const columns = `paragraphs, decision:court_decisions!decision_citations_citing_id_fkey(${decisionColumns})`;
  const [citing, cited] = await Promise.all([
    backend.from("decision_citations").select(columns, { count: "exact" }).eq("cited_id", id).limit(50),
    backend
      .from("decision_citations")
      .select(`decision:court_decisions!decision_citations_cited_id_fkey(${decisionColumns})`, { count: "exact" })
      .eq("citing_id", id)
      .limit(50),
  ]);
  if (citing.error) throw new Error(citing.error.message);
  if (cited.error) throw new Error(cited.error.message);
  const citingRows = ((citing.data ?? []) as unknown as { paragraphs: string[]; decision: Decision }[])
    .filter((r) => r.decision)
    .map((r) => ({ ...r.decision, paragraphs: r.paragraphs }))
    .sort((a, b) => String(b.case_date ?? "").localeCompare(String(a.case_date ?? "")));
  const citedRows = ((cited.data ?? []) as unknown as { decision: Decision }[]).filter((r) => r.decision).map((r) => r.decision);
  return { citing: citingRows, cited: citedRows, citingTotal: citing.count ?? citingRows.length, citedTotal: cited.count ?? citedRows.length };
}

export interface DecisionHistory {
  disposition?: string | null;
  flags?: { maddi_hata?: boolean; direnme?: boolean; aym?: boolean; aihm?: boolean };
  later?: Decision[];
}

export async function decisionHistory(id: string): Promise<DecisionHistory | null> {
  const { data, error } = await backend.rpc("decision_history", { p_ids: [id], p_ensure: true });
  if (error) throw new Error(error.message);
  return ((data ?? {}) as Record<string, DecisionHistory>)[id] ?? null;
}

export const emptySummaryMessage = "Özet oluşturulamadı.";

export async function summariseDecision(decision: Decision): Promise<string> {
  const response = await callServerFunctionJson<{ summary?: string }>("morun-ozet", {
    id: decision.id,
    source_url: decision.source_url ?? null,
    ...(decision.live ? { content: decision.content ?? "" } : {}),
  });
  const summary = (response.summary ?? "").trim();
  if (!summary) throw new Error(emptySummaryMessage);
  return summary;
}

// ---- stars --------------------------------------------------------------------------------

export interface SavedDecision {
  id: string;
  decision_id: string;
  case_file_id: string | null;
  notes: string | null;
  created_at: string;
  visibility: "private" | "org";
  user_id: string;
  decision: Decision;
}

export async function saveDecision(decisionId: string, caseFileId: string | null = null): Promise<void> {
  const { error } = await backend.from("saved_decisions").insert({ decision_id: decisionId, case_file_id: caseFileId });
  if (error) throw new Error(error.message);
  void logAction("save_decision", { case: Boolean(caseFileId) });
}

export async function unsaveDecision(decisionId: string): Promise<void> {
  const { data } = await backend.auth.getSession();
  const uid = data.session?.user.id;
  if (!uid) return;
  const { error } = await backend.from("saved_decisions").delete().eq("decision_id", decisionId).eq("user_id", uid);
  if (error) throw new Error(error.message);
}

export async function listSavedDecisions(): Promise<SavedDecision[]> {
  const { data, error } = await backend
    .from("saved_decisions")
    .select(`id,decision_id,case_file_id,notes,created_at,visibility,user_id,decision:court_decisions(${decisionColumns})`)
    .order("created_at", { ascending: false });
  if (error) throw new Error(error.message);
  return ((data ?? []) as unknown as SavedDecision[]).filter((row) => row.decision);
}

export async function shareSavedDecision(id: string, shared: boolean): Promise<void> {
  const { error } = await backend.from("saved_decisions").update({ visibility: shared ? "org" : "private" }).eq("id", id);
  if (error) throw new Error(error.message);
}

// ---- feedback -----------------------------------------------------------------------------

export interface FeedbackTarget {
  tur: string;
  hedefId: string;
  baglamAnahtar?: string;
  baglam?: Record<string, unknown>;
}

const feedbackKey = (t: FeedbackTarget) => ({ tur: t.tur, hedef_id: t.hedefId.slice(0, 100), baglam_anahtar: (t.baglamAnahtar ?? "").slice(0, 200) });

export async function readFeedback(target: FeedbackTarget): Promise<1 | -1 | 0> {
  const key = feedbackKey(target);
  const { data } = await backend.from("item_feedback").select("oy").match(key).maybeSingle();
  return ((data?.oy as 1 | -1 | undefined) ?? 0) as 1 | -1 | 0;
}

/** Sets the vote, or clears it with 0. */
export async function writeFeedback(target: FeedbackTarget, oy: 1 | -1 | 0): Promise<void> {
  const key = feedbackKey(target);
  const { error } =
    oy === 0
      ? await backend.from("item_feedback").delete().match(key)
      : await backend.from("item_feedback").upsert({ ...key, oy, baglam: target.baglam ?? null, updated_at: new Date().toISOString() }, { onConflict: "user_id,tur,hedef_id,baglam_anahtar" });
  if (error) throw new Error(error.message);
}
