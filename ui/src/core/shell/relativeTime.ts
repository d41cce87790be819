// How long ago a conversation changed, as the sidebar's tooltip says it.
import { istanbulToday } from "../istanbulDay";

const shortMonths = ["Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"];

function istanbulDayNumber(date: Date): number {
  const { year, month, day } = istanbulToday(date);
  return Date.UTC(year, month - 1, day) / 86_400_000;
}

export function relativeTime(then: Date, now: Date = new Date()): string {
  const elapsedMs = now.getTime() - then.getTime();
  if (elapsedMs < 60_000) return "Az önce";
  if (elapsedMs < 3_600_000) return `${Math.floor(elapsedMs / 60_000)} dk önce`;
  const days = istanbulDayNumber(now) - istanbulDayNumber(then);
  if (days <= 0) return "Bugün";
  if (days === 1) return "Dün";
  if (days < 7) return `${days} gün önce`;
  const { month, day } = istanbulToday(then);
  return `${day} ${shortMonths[month - 1]}`;
}
