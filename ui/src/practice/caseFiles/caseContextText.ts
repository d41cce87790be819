// The text of a case handed to the assistant, assembled from rows already read: particulars,
// documents and assigned decisions and statutes under fixed budgets (UTF-16 units, as the
// interface's strings count), and the one form in which it follows the user's instruction.
import { composeQuery, type QueryParts } from "../../engine/conversation";
export interface CaseContext {
  text: string;
  docCount: number;
  counts: { docs: number; decisions: number; statutes: number };
  truncated: boolean;
  sensitive: boolean;
  card: { clientName: string; opposingParty: string };
}

export interface CaseContextSources {
  case: { client_name: string | null; opposing_party: string | null; file_no: string | null; court: string | null; subject: string | null; description: string | null };
  documents: { name: string; extracted_text: string }[];
  decisions: { notes: string | null; title: string | null; court: string | null; summary: string | null; legal_principle: string | null; content: string | null }[];
  statutes: { notes: string | null; law_code: string; article_number: string; law_name: string | null; text: string | null }[];
}

const budgets = {
  normal: { total: 30_000, docs: 24_000, floor: 2_400, ceiling: 8_000 },
  wide: { total: 120_000, docs: 100_000, floor: 6_000, ceiling: 40_000 },
};
const DECISION_LIMIT = 2_500;
const STATUTE_LIMIT = 2_000;

export const emptyContext = (sensitive: boolean, card = { clientName: "", opposingParty: "" }): CaseContext => ({
  text: "",
  docCount: 0,
  counts: { docs: 0, decisions: 0, statutes: 0 },
  truncated: false,
  sensitive,
  card,
});

/** Cuts to UTF-16 units without splitting a surrogate pair. */
function cut(text: string, units: number): string {
  if (text.length <= units) return text;
  const end = units > 0 && /[\uD800-\uDBFF]/.test(text[units - 1]) ? units - 1 : units;
  return text.slice(0, end);
}

/** The assembly alone, from the rows read: pure, so its budgets are tested without a backend. */
export function assembleCaseContext(sources: CaseContextSources, genis: boolean): CaseContext {
  const b = genis ? budgets.wide : budgets.normal;
  const c = sources.case;
  const card = { clientName: c.client_name ?? "", opposingParty: c.opposing_party ?? "" };
  const particulars = [
    c.client_name && `Müvekkil: ${c.client_name}`,
    c.opposing_party && `Karşı taraf: ${c.opposing_party}`,
    c.court && `Mahkeme: ${c.court}`,
    c.file_no && `Esas no: ${c.file_no}`,
    c.subject && `Konu / dava türü: ${c.subject}`,
    c.description && `Avukatın dosya notu: ${cut(c.description, 600)}`,
  ].filter(Boolean) as string[];
  if (!particulars.length && !sources.documents.length && !sources.decisions.length && !sources.statutes.length) return emptyContext(false, card);

  let remaining = b.total;
  let truncated = false;
  // One running total over every cut piece; a piece gets the smaller of its limit and what remains.
  const take = (text: string, limit: number): string | null => {
    if (remaining <= 0) {
      truncated = true;
      return null;
    }
    const allowed = Math.min(limit, remaining);
    const piece = cut(text, allowed);
    if (piece.length < text.length) truncated = true;
    remaining -= piece.length;
    return piece;
  };

  const sections: string[] = [];
  if (particulars.length)
    sections.push(["### DOSYA KÜNYESİ (dilekçenin taraf, mahkeme ve esas no satırlarında bunları kullan; yer tutucu bırakma)", ...particulars].join("\n"));

  const perDocument = Math.max(b.floor, Math.min(b.ceiling, Math.floor(b.docs / Math.max(1, sources.documents.length))));
  const docs: string[] = [];
  for (const d of sources.documents) {
    const piece = take(d.extracted_text ?? "", perDocument);
    if (piece === null) continue;
    docs.push(`[Belge: ${d.name}]\n${piece}`);
  }
  if (docs.length) sections.push(`### MÜVEKKİL BELGELERİ\n${docs.join("\n\n---\n\n")}`);

  const note = (n: string | null) => (n && n.trim() ? `\n(Avukat notu: ${n.trim()})` : "");
  const decisions: string[] = [];
  for (const d of sources.decisions) {
    const piece = take(d.summary || d.legal_principle || d.content || "", DECISION_LIMIT);
    if (piece === null) continue;
    decisions.push(`[Karar: ${d.title || d.court || "Karar"}]\n${piece}${note(d.notes)}`);
  }
  if (decisions.length) sections.push(`### ATANMIŞ KARARLAR\n${decisions.join("\n\n")}`);

  const statutes: string[] = [];
  for (const s of sources.statutes) {
    const piece = take(s.text ?? "", STATUTE_LIMIT);
    if (piece === null) continue;
    statutes.push(`[Mevzuat: ${s.law_code} m. ${s.article_number}, ${s.law_name ?? ""}]\n${piece}${note(s.notes)}`);
  }
  if (statutes.length) sections.push(`### ATANMIŞ MEVZUAT\n${statutes.join("\n\n")}`);

  const counts = { docs: docs.length, decisions: decisions.length, statutes: statutes.length };
  return { text: sections.join("\n\n"), docCount: counts.docs + counts.decisions + counts.statutes, counts, truncated, sensitive: false, card };
}

export function caseContextSummary(context: CaseContext): string {
  const { docs, decisions, statutes } = context.counts;
  const parts = [docs && `${docs} belge`, decisions && `${decisions} karar`, statutes && `${statutes} mevzuat`].filter(Boolean);
  return (parts.length ? parts.join(", ") : "künye") + (context.truncated ? " · kırpılmış" : "");
}

/** The context as the conversation's query composer takes it; nothing when there is no text. */
export function composerCaseContext(context: CaseContext | null | undefined): QueryParts["caseContext"] {
  if (!context || !context.text.trim()) return undefined;
  return { text: context.text, documents: context.counts.docs, decisions: context.counts.decisions, statutes: context.counts.statutes, truncated: context.truncated };
}

/** The instruction followed by the case block, laid out by the same composer as a conversation's query. */
export function withCaseContext(instruction: string, context: CaseContext | null | undefined): string {
  const caseContext = composerCaseContext(context);
  return caseContext ? composeQuery({ question: instruction, caseContext }) : instruction;
}
