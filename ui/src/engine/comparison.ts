// Document comparison from the engine: clause rows with their word diffs, the merged word list for
// inline display, and the text of a stored comparison for a conversation's context. Everything runs
// on the device. Texts are made well-formed first, so a lone surrogate from a damaged file becomes
// U+FFFD instead of voiding the JSON.
import { engineExports } from "./index";

interface ComparisonExports {
  comparisonCompare(oldText: string, newText: string): string;
  comparisonWordDiff(oldText: string, newText: string): string;
  comparisonMerge(oldWords: string, newWords: string): string;
  comparisonConversationText(oldName: string, newName: string, oldText: string, newText: string): string;
  comparisonClauseLimit(): number;
}

const engine = () => engineExports<ComparisonExports>();
const wellFormed = (s: string): string =>
  s.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");

export type WordType = "equal" | "remove" | "add";
export interface WordItem {
  type: WordType;
  text: string;
}

export type RowType = "equal" | "added" | "removed" | "changed";
export interface ComparisonRow {
  type: RowType;
  oldText?: string;
  newText?: string;
  oldWords?: WordItem[];
  newWords?: WordItem[];
}

export interface ComparisonSummary {
  added: number;
  removed: number;
  changed: number;
}

export interface ComparisonResult {
  rows: ComparisonRow[];
  summary: ComparisonSummary;
  /** Either document went past the clause limit; the rest was not compared. */
  truncated: boolean;
  clauses: { old: number; new: number };
}

export interface WordDiff {
  oldWords: WordItem[];
  newWords: WordItem[];
  /** The unmatched middle was too long to align word by word and stands as one removal and one addition. */
  capped: boolean;
}

export const compareTexts = (oldText: string, newText: string): ComparisonResult =>
  JSON.parse(engine().comparisonCompare(wellFormed(oldText), wellFormed(newText))) as ComparisonResult;

export const wordDiff = (oldText: string, newText: string): WordDiff =>
  JSON.parse(engine().comparisonWordDiff(wellFormed(oldText), wellFormed(newText))) as WordDiff;

/** One list for inline display: at each change the removed words precede the added ones. */
export const mergeWords = (oldWords: WordItem[], newWords: WordItem[]): WordItem[] =>
  JSON.parse(engine().comparisonMerge(wellFormed(JSON.stringify(oldWords)), wellFormed(JSON.stringify(newWords)))) as WordItem[];

/** A stored comparison as it is added to a conversation's context. */
export const comparisonConversationText = (oldName: string, newName: string, oldText: string, newText: string): string =>
  engine().comparisonConversationText(wellFormed(oldName), wellFormed(newName), wellFormed(oldText), wellFormed(newText));

/** Clauses taken from each document. */
export const comparisonClauseLimit = (): number => engine().comparisonClauseLimit();
