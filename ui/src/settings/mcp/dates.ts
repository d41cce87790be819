// Dates on the connection screen, in Istanbul time as every date the lawyer reads.
const day = new Intl.DateTimeFormat("tr-TR", { timeZone: "Europe/Istanbul", day: "2-digit", month: "2-digit", year: "numeric" });
const dayAndTime = new Intl.DateTimeFormat("tr-TR", {
  timeZone: "Europe/Istanbul",
  day: "2-digit",
  month: "2-digit",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
});

export const shownDay = (at: Date | string | number): string => day.format(new Date(at));
export const shownDayAndTime = (at: Date | string | number): string => dayAndTime.format(new Date(at));
