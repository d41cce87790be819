import { engineExports } from "./index";
import type { Holiday, HolidayRow } from "./legalData";

// Statutory deadlines: the shipped rule table, the last-day arithmetic with its explanatory notes,
// and the pure parts of the document scan. Dates cross as YYYY-MM-DD local calendar days.

export type DeadlineCategory = "HMK" | "CMK" | "İİK" | "İYUK" | "Vergi" | "AYM" | "AİHM" | "KVKK" | "Tüketici";
export type TermUnit = "gun" | "hafta" | "ay";
export type RecessKey = "hmk" | "cmk" | "iyuk" | "yok";

export interface DeadlineRule {
  id: string;
  category: DeadlineCategory;
  name: string;
  unit: TermUnit;
  /** 0: no computable term. */
  amount: number;
  startEvent: string;
  legalRef: string;
  adliTatil: RecessKey;
  /** false: the last day is not moved off weekends and holidays; absent means true. */
  tatilOtelemesi?: boolean;
  tatilDayanagi?: string;
  notes?: string;
}

export interface DeadlineOptions {
  adliTatileTabi?: boolean;
  /** Alias of adliTatileTabi. */
  skipAdliTatil?: boolean;
  /** "is-gunu" only adds a note: terms always run in calendar days. */
  mode?: "takvim" | "is-gunu";
}

export interface DeadlineResult {
  startDate: string;
  endDate: string;
  mode: "takvim";
  skipAdliTatil: boolean;
  adliTatileTabi: boolean;
  totalCalendarDays: number;
  hamSonGun: string;
  otelendi: boolean;
  adliTatilUzatmasi: boolean;
  yarimGun: boolean;
  notlar: string[];
  rolledNote?: string;
}

export interface ComputedDeadline {
  rule: DeadlineRule;
  dueDate: string | null;
  daysLeft: number | null;
  notlar: string[];
}

export interface RecessQuestion {
  soru: string;
  dayanak: string;
  sure: string;
}

export interface DeadlineWithRecess {
  gun: string;
  sonuc: DeadlineResult;
  adliTatilSorusu: boolean;
}

/** A rule as sent to the scan function. */
export type ScanRule = Pick<DeadlineRule, "id" | "name" | "category" | "legalRef" | "startEvent">;

interface DeadlineExports {
  setDeadlineHolidays(holidays: string): boolean;
  deadlineHolidayCoveredYear(): number;
  deadlineRules(): string;
  deadlineFor(rule: string, startIso: string, options: string): string;
  computeDeadlines(rules: string, startIso: string, todayIso: string): string;
  deadlineWithRecessQuestion(ruleId: string, startIso: string, subject: boolean): string;
  recessQuestion(rule: string): string;
  termText(ruleId: string): string;
  deadlineDayLabel(iso: string): string;
  deadlineTextHash(text: string): string;
  worthScanning(text: string): boolean;
  suggestRulesForAnswer(answer: string, question: string): string;
}

const engine = () => engineExports<DeadlineExports>();

/** YYYY-MM-DD of a moment's local calendar day. */
export function localIsoDate(moment: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${moment.getFullYear()}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
}

/**
 * Replaces the holiday calendar every later computation uses (the snapshot's map or cache rows).
 * Returns false, keeping the current calendar, for a value that is neither.
 */
export const setDeadlineHolidays = (holidays: Record<string, Holiday> | HolidayRow[]): boolean =>
  engine().setDeadlineHolidays(JSON.stringify(holidays));

/** The last year the holiday data covers (0 without data). */
export const holidayCoveredYear = (): number => engine().deadlineHolidayCoveredYear();

let rules: DeadlineRule[] | undefined;
/** The 44 shipped rules, in table order. */
export const deadlineRules = (): DeadlineRule[] =>
  (rules ??= JSON.parse(engine().deadlineRules()) as DeadlineRule[]);

export const findDeadlineRule = (id: string): DeadlineRule | undefined => deadlineRules().find((r) => r.id === id);

export const scanRuleList = (): ScanRule[] =>
  deadlineRules().map(({ id, name, category, legalRef, startEvent }) => ({ id, name, category, legalRef, startEvent }));

/** The last day of a term, or null for a rule without a term or an invalid start. */
export const deadlineFor = (
  rule: DeadlineRule,
  startDate: string | Date,
  options: DeadlineOptions = {},
): DeadlineResult | null =>
  JSON.parse(
    engine().deadlineFor(
      JSON.stringify(rule),
      typeof startDate === "string" ? startDate : localIsoDate(startDate),
      JSON.stringify(options),
    ),
  ) as DeadlineResult | null;

/** One entry per rule; without a usable start date every entry has null dueDate and daysLeft. */
export const computeDeadlines = (
  ruleList: DeadlineRule[],
  startIso: string | null | undefined,
  today: Date = new Date(),
): ComputedDeadline[] =>
  JSON.parse(engine().computeDeadlines(JSON.stringify(ruleList), startIso ?? "", localIsoDate(today))) as ComputedDeadline[];

export const deadlineWithRecessQuestion = (
  ruleId: string,
  startIso: string,
  subject: boolean,
): DeadlineWithRecess | null =>
  JSON.parse(engine().deadlineWithRecessQuestion(ruleId, startIso, subject)) as DeadlineWithRecess | null;

export const recessQuestion = (rule: DeadlineRule): RecessQuestion | null =>
  JSON.parse(engine().recessQuestion(JSON.stringify(rule))) as RecessQuestion | null;

/** "tebliğden itibaren 2 hafta (HMK m.127)"; "" for an unknown id. */
export const termText = (ruleId: string): string => engine().termText(ruleId);

/** How a day reads in the notes ("Pazar (hafta sonu)", "resmî tatil: …"); "" for an invalid day. */
export const dayLabel = (isoDay: string): string => engine().deadlineDayLabel(isoDay);

/** The scan cache key of a text (djb2 over UTF-16 units, base 36, ":" and the length). */
export const textHash = (text: string): string => engine().deadlineTextHash(text);

export const worthScanning = (document: { text: string }): boolean => engine().worthScanning(document.text);

/** Up to four rules an assistant answer (then its question) refers to. */
export const suggestRulesForAnswer = (answerText: string, questionText: string): DeadlineRule[] =>
  JSON.parse(engine().suggestRulesForAnswer(answerText, questionText)) as DeadlineRule[];
