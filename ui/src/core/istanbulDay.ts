// Today's calendar day in Istanbul, where every date of Turkish law is counted.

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
