// The petition rules of the engine: blanks left for the lawyer, the page's blocks, what the drafting
// function is sent, the reveal of a streaming draft, the selection lookup and the Word file's parts.
// Positions and lengths are UTF-16 units, as JavaScript strings count.
import { engineExports } from "./index";

interface PetitionExports {
  petitionPlaceholders(text: string): string;
  petitionDistinctPlaceholders(text: string): string;
  petitionViewBlocks(text: string): string;
  petitionPreparedInstruction(input: string): string;
  petitionRevisionHistory(messages: string): string;
  petitionRevealNext(target: string, shown: number, extends_: boolean, elapsedMs: number): number;
  petitionFindSelection(text: string, passage: string, oldStart: number): number;
  petitionDocxParts(text: string, title: string): string;
}

const engine = () => engineExports<PetitionExports>();

/** One blank: "[" + field + "]" at [start, end); `name` is how it is shown ("[TARIH]" → "tarih"). */
export interface Placeholder {
  start: number;
  end: number;
  field: string;
  name: string;
}

export const findPlaceholders = (text: string): Placeholder[] => JSON.parse(engine().petitionPlaceholders(text)) as Placeholder[];

/** Distinct fields in order of first appearance. */
export const distinctPlaceholders = (text: string): string[] => JSON.parse(engine().petitionDistinctPlaceholders(text)) as string[];

export type ViewBlock =
  | { kind: "spacer" }
  | { kind: "court" | "heading"; text: string }
  | { kind: "label"; text: string; value: string; lines: string[] }
  | { kind: "item" | "signature" | "paragraph"; lines: string[] };

export const viewBlocks = (text: string): ViewBlock[] => JSON.parse(engine().petitionViewBlocks(text)) as ViewBlock[];

export interface PreparedDraftInput {
  tur?: "dilekce" | "sozlesme";
  question: string;
  answer: string;
  siteReport?: string;
  /** User messages before the answer, oldest first, without the question itself. */
  earlierUserMessages?: string[];
  attachments?: string;
  caseBlock?: string;
}

export const preparedDraftInstruction = (input: PreparedDraftInput): string => engine().petitionPreparedInstruction(JSON.stringify(input));

export interface HistoryMessage {
  role: "user" | "assistant";
  text: string;
}

/** The last 12 messages, each cut to 1,500 units plus "…". */
export const revisionHistory = (messages: HistoryMessage[]): HistoryMessage[] =>
  JSON.parse(engine().petitionRevisionHistory(JSON.stringify(messages))) as HistoryMessage[];

/** Units of `target` to show after this frame (see the engine's reveal rule). */
export const revealNext = (target: string, shown: number, extendsShown: boolean, elapsedMs: number): number =>
  engine().petitionRevealNext(target, shown, extendsShown, elapsedMs);

/** Where the passage is now: at its old place, else anywhere; null when gone. */
export function findSelection(text: string, passage: string, oldStart: number): number | null {
  const at = engine().petitionFindSelection(text, passage, oldStart);
  return at < 0 ? null : at;
}

/** The Word file's parts: package path → XML. */
export const docxParts = (text: string, title: string): Record<string, string> =>
  JSON.parse(engine().petitionDocxParts(text, title)) as Record<string, string>;
