// Which day the greeting banner is for: today in Istanbul, or the `ozelgun` query parameter when
// it is a valid YYYY-MM-DD date (used to preview a banner).
import { istanbulToday, type CalendarDay } from "../istanbulDay";

export function parseIsoDay(text: string | null): CalendarDay | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text ?? "");
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const probe = new Date(Date.UTC(year, month - 1, day));
  if (probe.getUTCFullYear() !== year || probe.getUTCMonth() !== month - 1 || probe.getUTCDate() !== day) return null;
  return { year, month, day, iso: text! };
}

export function bannerDay(search: string, now: Date = new Date()): CalendarDay {
  return parseIsoDay(new URLSearchParams(search).get("ozelgun")) ?? istanbulToday(now);
}

export const bannerClosedKey = (id: string, iso: string): string => `ozel-gun-kapali:${id}:${iso}`;
