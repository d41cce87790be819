// The document deadline scan: the backend reads a (masked) document and names the rules it
// triggers and the start date; the engine computes the last days here. Results are kept in memory
// and in session storage for the browsing session, keyed by the text's hash.
import { backend } from "../../core/backend/client";
import { callServerFunction } from "../../core/backend/serverFunction";
import { session } from "../../data/storage";
import {
  type ComputedDeadline,
  computeDeadlines,
  findDeadlineRule,
  scanRuleList,
  textHash,
} from "../../engine/deadlines";
import { maskePaketi } from "../../core/masking";

export const scanFunctionName = "morun-sure-tara";
const sessionKeyPrefix = "morun.sureTara.v1.";
export const defaultStartDateLabel = "Başlangıç tarihi";

export interface ScanResult {
  found: boolean;
  docType: string | null;
  startDate: string | null;
  startDateLabel: string;
  confidence: string;
  court: string | null;
  caseNumber: string | null;
  deadlines: ComputedDeadline[];
  notes: string[];
}

export interface ScanDocument {
  name: string;
  text: string;
  /** With the name, tells one attached document from another. */
  uploadedAt?: number;
}

export interface ScanOptions {
  signal?: AbortSignal;
  today?: () => Date;
}

export const defaultScanResult = (): ScanResult => ({
  found: false,
  docType: null,
  startDate: null,
  startDateLabel: defaultStartDateLabel,
  confidence: "low",
  court: null,
  caseNumber: null,
  deadlines: [],
  notes: [],
});

const memory = new Map<string, ScanResult>();

const text = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
const isoDay = (value: unknown): string | null =>
  typeof value === "string" && /^\d{4}-\d{2}-\d{2}/.test(value) ? value.slice(0, 10) : null;

function remember(key: string, result: ScanResult): ScanResult {
  memory.set(key, result);
  session.set(sessionKeyPrefix + key, JSON.stringify(result));
  return result;
}

function cached(key: string): ScanResult | undefined {
  const hit = memory.get(key);
  if (hit) return hit;
  const stored = session.get(sessionKeyPrefix + key);
  if (stored === null) return undefined;
  try {
    const parsed = JSON.parse(stored) as ScanResult;
    if (typeof parsed?.found !== "boolean") return undefined;
    memory.set(key, parsed);
    return parsed;
  } catch {
    return undefined;
  }
}

async function accessToken(): Promise<string | undefined> {
  try {
    const { data } = await backend.auth.getSession();
    return data.session?.access_token;
  } catch {
    return undefined;
  }
}

/** Asks the backend which deadline rules the document triggers; never rejects. */
export async function scanDocumentDeadlines(document: ScanDocument, options: ScanOptions = {}): Promise<ScanResult> {
  const key = textHash(document.text);
  const hit = cached(key);
  if (hit) return hit;
  if (!(await accessToken())) return defaultScanResult();

  let answer: Record<string, unknown>;
  try {
    // Text and file name leave masked; every text of the answer comes back restored.
    const masking = maskePaketi();
    const response = await callServerFunction(
      scanFunctionName,
      { text: masking.gizle(document.text), fileName: masking.gizle(document.name), rules: scanRuleList() },
      options.signal,
    );
    const body: unknown = masking.derin(await response.json());
    if (!body || typeof body !== "object" || Array.isArray(body)) return defaultScanResult();
    answer = body as Record<string, unknown>;
  } catch {
    return defaultScanResult();
  }

  const rules = texts(answer.ruleIds)
    .map((id) => findDeadlineRule(id))
    .filter((rule) => rule !== undefined);
  const base = defaultScanResult();
  if (answer.isLegalDocument !== true || rules.length === 0)
    return remember(key, { ...base, docType: text(answer.docType), notes: texts(answer.notes) });

  const startDate = isoDay(answer.startDate);
  return remember(key, {
    found: true,
    docType: text(answer.docType),
    startDate,
    startDateLabel: text(answer.startDateLabel) ?? defaultStartDateLabel,
    confidence: text(answer.confidence) ?? "low",
    court: text(answer.court),
    caseNumber: text(answer.caseNumber),
    deadlines: computeDeadlines(rules, startDate, (options.today ?? (() => new Date()))()),
    notes: texts(answer.notes),
  });
}
