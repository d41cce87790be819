import { engineExports } from "./index";

/** A hearing as conflict detection sees it: day, free-text time, court and esas number. */
export interface HearingItem {
  id: string;
  gun: string;
  saat: string;
  mahkeme: string;
  esasNo: string;
}

export interface ConflictGroup {
  gun: string;
  durusmalar: HearingItem[];
  /** Smallest gap between two hearings of the group, in minutes. */
  enKisaAraDk: number;
}

export type ReminderKind = "sure" | "hatirlatici";
export type ReminderSource = "app" | "mcp" | "uyap" | "sohbet";

/** A reminder as the interface holds it. */
export interface Reminder {
  id: string;
  caseFileId: string | null;
  caseFileName: string | null;
  kind: ReminderKind;
  label: string;
  note: string | null;
  dueDate: string;
  dueTime: string | null;
  remindDaysBefore: number;
  ruleId: string | null;
  ruleName: string | null;
  category: string | null;
  legalRef: string | null;
  startDate: string | null;
  mode: "takvim" | "is-gunu" | null;
  doneAt: string | null;
  source: ReminderSource;
  createdAt: number | null;
}

export interface GridDay {
  date: string;
  inMonth: boolean;
  recess: boolean;
}

export const CONFLICT_WINDOW_MINUTES = 120;

interface CalendarExports {
  calendarParseHearingLabel(label: string): string;
  calendarIsHearing(kind: string, source: string, label: string): boolean;
  calendarFindConflicts(items: string, windowMinutes: number): string;
  calendarExcuseInstruction(hearing: string, group: string): string;
  calendarDaysUntil(due: string, today: string): string;
  calendarRelativeDay(days: number): string;
  calendarListGroup(due: string, today: string): string;
  calendarMonthGrid(year: number, month: number): string;
  calendarAgendaTitle(kind: string, ruleName: string, label: string): string;
  calendarReminderFromRow(row: string): string;
  calendarRemindersFromRows(rows: string): string;
  calendarRowFromReminder(reminder: string): string;
  calendarLegacyRows(legacy: string, userId: string, ids: string): string;
  calendarIcsFeed(reminders: string, nowMs: number): string;
}

const calendar = () => engineExports<CalendarExports>();

export function parseHearingLabel(label: string): { mahkeme: string; esasNo: string } {
  return JSON.parse(calendar().calendarParseHearingLabel(label)) as { mahkeme: string; esasNo: string };
}

export function isHearing(reminder: Pick<Reminder, "kind" | "source" | "label">): boolean {
  return calendar().calendarIsHearing(reminder.kind ?? "", reminder.source ?? "", reminder.label ?? "");
}

/** The hearing item of a reminder: its day, its time and the court and esas number of its label. */
export function hearingOf(reminder: Reminder): HearingItem {
  const { mahkeme, esasNo } = parseHearingLabel(reminder.label);
  return { id: reminder.id, gun: reminder.dueDate, saat: reminder.dueTime ?? "", mahkeme, esasNo };
}

export function findConflicts(items: HearingItem[], windowMinutes = CONFLICT_WINDOW_MINUTES): ConflictGroup[] {
  return JSON.parse(calendar().calendarFindConflicts(JSON.stringify(items), windowMinutes)) as ConflictGroup[];
}

export function excuseInstruction(hearing: HearingItem, group: ConflictGroup): string {
  return calendar().calendarExcuseInstruction(JSON.stringify(hearing), JSON.stringify(group));
}

/** Today's date in Istanbul as YYYY-MM-DD, whatever the machine's own zone. */
export function istanbulToday(now: Date = new Date()): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul" }).format(now);
}

/** Whole calendar days from `fromDate` (default: Istanbul's today) to `dueDate`; null when not a date. */
export function daysUntil(dueDate: string, fromDate: string = istanbulToday()): number | null {
  return JSON.parse(calendar().calendarDaysUntil(dueDate, fromDate)) as number | null;
}

/** "bugün", "yarın", "dün", "{n} gün sonra", "{n} gün önce". */
export function relativeDayText(days: number): string {
  return calendar().calendarRelativeDay(days);
}

/** "Geçti", "Bu hafta", "Bu ay" or "Daha sonra"; empty when either date is not a date. */
export function listGroup(dueDate: string, today: string = istanbulToday()): string {
  return calendar().calendarListGroup(dueDate, today);
}

/** Whole Monday-first weeks covering the month (1–12), with the judicial recess marked. */
export function monthGrid(year: number, month: number): GridDay[] {
  return JSON.parse(calendar().calendarMonthGrid(year, month)) as GridDay[];
}

export function agendaTitle(kind: string, ruleName: string | null, label: string | null): string {
  return calendar().calendarAgendaTitle(kind ?? "", ruleName ?? "", label ?? "");
}

export function reminderFromRow(row: unknown): Reminder {
  return JSON.parse(calendar().calendarReminderFromRow(JSON.stringify(row ?? null))) as Reminder;
}

export function remindersFromRows(rows: unknown[]): Reminder[] {
  return JSON.parse(calendar().calendarRemindersFromRows(JSON.stringify(rows))) as Reminder[];
}

/** The writable columns of a reminder's row (no id, no owner). */
export function rowFromReminder(reminder: Partial<Reminder>): Record<string, unknown> {
  return JSON.parse(calendar().calendarRowFromReminder(JSON.stringify(reminder))) as Record<string, unknown>;
}

/** Rows for the old local deadline list; `ids` gives one fresh id per entry. */
export function legacyRows(legacy: unknown, userId: string, ids: string[]): Record<string, unknown>[] {
  return JSON.parse(
    calendar().calendarLegacyRows(JSON.stringify(legacy ?? null), userId, JSON.stringify(ids)),
  ) as Record<string, unknown>[];
}

/** The phone-calendar feed of the given reminders, stamped `nowMs`. */
export function icsFeed(reminders: Reminder[], nowMs: number): string {
  return calendar().calendarIcsFeed(JSON.stringify(reminders), nowMs);
}
