// The assistant's view of a case: a compact text of its particulars, documents and assigned
// decisions and statutes under fixed budgets, appended to the instruction in one form; and the
// AI-use log written while a case is the workspace's current case. A case in sensitive mode gives
// nothing: only its `sensitive` flag is read, and the backend refuses its contents anyway.
import { backend } from "../../core/backend/client";
import { maskeAdlariniAyarla } from "../../core/masking";
import { assembleCaseContext, emptyContext, type CaseContext, type CaseContextSources } from "./caseContextText";

export { withCaseContext, caseContextSummary, composerCaseContext, assembleCaseContext, type CaseContext } from "./caseContextText";

export async function buildCaseFileContext(caseId: string, { genis = false } = {}): Promise<CaseContext> {
  const { data: flag, error } = await backend.from("case_files").select("sensitive").eq("id", caseId).maybeSingle();
  if (error) throw new Error(error.message);
  if (!flag) throw new Error("Dosya bulunamadı.");
  if ((flag as { sensitive: boolean }).sensitive) return emptyContext(true);
  const { data, error: readError } = await backend.rpc("case_file_context_sources", { p_case_file: caseId });
  if (readError) {
    if (readError.hint === "sensitive") return emptyContext(true);
    throw new Error(readError.message);
  }
  return assembleCaseContext(data as CaseContextSources, genis);
}

// ------------------------------------------------------------------ the workspace's current case

let currentCase: string | null = null;
const listeners = new Set<(id: string | null) => void>();

let normalContext: { caseId: string; context: CaseContext } | null = null;
let wideContext: { caseId: string; context: CaseContext } | null = null;

/** Setting it makes logCaseAiUse write to that case; clearing it stops logging. */
export function setCurrentCase(id: string | null): void {
  currentCase = id;
  if (wideContext?.caseId !== id) wideContext = null;
  listeners.forEach((listener) => listener(id));
}

/**
 * A case chosen in the workspace: its normal context is built, its parties are learnt as names to
 * mask, and it becomes the current case. Nothing past `sensitive` is read of a sensitive case.
 */
export async function selectWorkspaceCase(id: string | null): Promise<CaseContext | null> {
  if (!id) {
    normalContext = null;
    setCurrentCase(null);
    return null;
  }
  const context = await buildCaseFileContext(id);
  normalContext = { caseId: id, context };
  // Chosen again, the case is read again: it may have changed, or turned sensitive, meanwhile.
  wideContext = null;
  if (!context.sensitive) await maskeAdlariniAyarla(id, { muvekkil: context.card.clientName || null, karsiTaraf: context.card.opposingParty || null });
  setCurrentCase(id);
  return context;
}

/**
 * The context a request carries: the wide one, built once per selected case; the last normal one
 * when building it fails; nothing without a current case.
 */
export async function caseContextForRequest(): Promise<CaseContext | null> {
  const id = currentCase;
  if (!id) return null;
  if (wideContext?.caseId === id) return wideContext.context;
  try {
    const context = await buildCaseFileContext(id, { genis: true });
    if (currentCase === id) wideContext = { caseId: id, context };
    return context;
  } catch (error) {
    console.warn("[caseFiles] geniş dosya bağlamı kurulamadı:", error instanceof Error ? error.message : error);
    return normalContext?.caseId === id ? normalContext.context : null;
  }
}
export const getCurrentCase = (): string | null => currentCase;
export function onCurrentCaseChange(listener: (id: string | null) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * Records one use of the language models on the current case (nothing without one). Callers pass
 * the query or instruction as summary and the masking session's count of masked fields.
 */
export async function logCaseAiUse(
  mode: string,
  summary: string,
  { sourceCount = 0, model = null, maskedCount = 0 }: { sourceCount?: number; model?: string | null; maskedCount?: number } = {},
): Promise<void> {
  const caseId = currentCase;
  if (!caseId) return;
  try {
    const { error } = await backend.rpc("log_case_ai_use", {
      p_case_file: caseId,
      p_mode: mode,
      p_summary: summary,
      p_source_count: sourceCount,
      p_model: model,
      p_masked_count: maskedCount,
    });
    if (error) throw error;
  } catch (error) {
    console.warn("[denetim izi] kayıt yazılamadı:", error instanceof Error ? error.message : error);
  }
}
