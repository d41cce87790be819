// The assistant's view of a case: a compact text of its particulars, documents and assigned
// decisions and statutes under fixed budgets, appended to the instruction in one form; and the
// AI-use log written while a case is the workspace's current case. A case in sensitive mode gives
// nothing: only its `sensitive` flag is read, and the backend refuses its contents anyway.
import { backend } from "../../core/backend/client";
import { assembleCaseContext, emptyContext, type CaseContext, type CaseContextSources } from "./caseContextText";

export { withCaseContext, caseContextSummary, assembleCaseContext, type CaseContext } from "./caseContextText";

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

/** Setting it makes logCaseAiUse write to that case; clearing it stops logging. */
export function setCurrentCase(id: string | null): void {
  currentCase = id;
  listeners.forEach((listener) => listener(id));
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
