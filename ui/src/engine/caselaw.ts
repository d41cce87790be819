// Case-law rules from the engine: the years a question names, court filters, the first progress
// step's end, merging live results, selection labels, outcome labels and source links.
import { engineExports } from "./index";

interface CaselawExports {
  caselawYears(text: string, thisYear: number): string;
  caselawMapCourts(courts: string): string;
  caselawFirstStepEndMs(chips: number, streamEndMs: number): number;
  caselawMergeLive(archive: string, live: string, kind: string, order: string): string;
  caselawContextLabel(decision: string): string;
  caselawOutcome(keyOrText: string): string;
  caselawSourceLink(url: string, court: string): string;
  caselawCourtName(key: string): string;
}

const engine = () => engineExports<CaselawExports>();

export type OutcomeTone = "success" | "danger" | "info" | "neutral";

export interface Outcome {
  key: string;
  label: string;
  tone: OutcomeTone;
}

export const yearsInQuery = (text: string, thisYear: number): { from: number; to: number } | null =>
  JSON.parse(engine().caselawYears(text, thisYear)) as { from: number; to: number } | null;

export const mapCourtFilters = (courts: string[]): string[] => JSON.parse(engine().caselawMapCourts(JSON.stringify(courts))) as string[];

/** When the first step may end; `streamEndMs` negative while the thinking stream runs. */
export const firstStepEndMs = (chips: number, streamEndMs: number): number => engine().caselawFirstStepEndMs(chips, streamEndMs);

export const mergeLive = <T>(archive: T[], live: T[], kind: string, order: string[]): T[] =>
  JSON.parse(engine().caselawMergeLive(JSON.stringify(archive), JSON.stringify(live), kind, JSON.stringify(order))) as T[];

export const decisionContextLabel = (decision: object): string => engine().caselawContextLabel(JSON.stringify(decision));

export const outcomeOf = (keyOrText: string): Outcome => JSON.parse(engine().caselawOutcome(keyOrText)) as Outcome;

/** What a decision's source link opens: nothing (shown as text), the link itself, or a portal. */
export const sourceLinkOf = (url: string, court: string): { url: string; replaced: boolean } =>
  JSON.parse(engine().caselawSourceLink(url, court)) as { url: string; replaced: boolean };

export const courtName = (key: string): string => engine().caselawCourtName(key);
