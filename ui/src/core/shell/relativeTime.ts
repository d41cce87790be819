// How long ago a conversation changed, as the sidebar's tooltip says it.
const shortMonths = ["Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"];

function istanbulDayNumber(date: Date): number {
  const [y, m, d] = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul", year: "numeric", month: "2-digit", day: "2-digit" })
    .format(date)
    .split("-")
    .map(Number);
  return Date.UTC(y!, m! - 1, d!) / 86_400_000;
}

export function relativeTime(then: Date, now: Date = new Date()): string {
  const elapsedMs = now.getTime() - then.getTime();
  if (elapsedMs < 60_000) return "Az önce";
  if (elapsedMs < 3_600_000) return `${Math.floor(elapsedMs / 60_000)} dk önce`;
  const days = istanbulDayNumber(now) - istanbulDayNumber(then);
  if (days <= 0) return "Bugün";
  if (days === 1) return "Dün";
  if (days < 7) return `${days} gün önce`;
  const [, m, d] = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul", year: "numeric", month: "2-digit", day: "2-digit" })
    .format(then)
    .split("-")
    .map(Number);
  return `${d} ${shortMonths[m! - 1]}`;
}
