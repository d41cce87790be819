// Date helpers of the calculators page: fields hold YYYY-MM-DD, people read DD.MM.YYYY.
import { istanbulToday } from "../../core/istanbulDay";

const isoPattern = /^(\d{4})-(\d{2})-(\d{2})$/;

/** "2024-05-01" → "01.05.2024"; anything else comes back unchanged. */
export function trDate(iso: string): string {
  const m = isoPattern.exec(iso);
  return m ? `${m[3]}.${m[2]}.${m[1]}` : iso;
}

/** The day before an ISO day ("2024-03-01" → "2024-02-29"); unchanged when not a day. */
export function previousDay(iso: string): string {
  const m = isoPattern.exec(iso);
  if (!m) return iso;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]) - 1));
  return d.toISOString().slice(0, 10);
}

/** The same calendar day `years` earlier; 29 February falls back to 28 February. */
export function yearsBefore(iso: string, years: number): string {
  const m = isoPattern.exec(iso);
  if (!m) return iso;
  const y = Number(m[1]) - years;
  const month = Number(m[2]) - 1;
  const last = new Date(Date.UTC(y, month + 1, 0)).getUTCDate();
  const d = new Date(Date.UTC(y, month, Math.min(Number(m[3]), last)));
  return d.toISOString().slice(0, 10);
}

/** Today in Istanbul as YYYY-MM-DD. */
export function todayIstanbul(now: Date = new Date()): string {
  return istanbulToday(now).iso;
}

/** "1 Temmuz 2024 Pazartesi" for a due date. */
export function longTrDate(iso: string): string {
  const m = isoPattern.exec(iso);
  if (!m) return iso;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return new Intl.DateTimeFormat("tr-TR", { timeZone: "UTC", day: "numeric", month: "long", year: "numeric", weekday: "long" }).format(d);
}
