// Which day the greeting banner is for: today in Istanbul, or the `ozelgun` query parameter when
// it is a valid YYYY-MM-DD date (used to preview a banner).
export interface CalendarDay {
  year: number;
  month: number;
  day: number;
  iso: string;
}

export function istanbulToday(now: Date = new Date()): CalendarDay {
  // Parts, not the formatted text: the order and separators of a locale's short date differ
  // between engines (WebKit's "en-CA" is not always YYYY-MM-DD).
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone: "Europe/Istanbul",
    year: "numeric",
    month: "numeric",
    day: "numeric",
  }).formatToParts(now);
  const field = (type: Intl.DateTimeFormatPartTypes) => Number(parts.find((part) => part.type === type)?.value);
  const [year, month, day] = [field("year"), field("month"), field("day")];
  const iso = `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
  return { year, month, day, iso };
}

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
