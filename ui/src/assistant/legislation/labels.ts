// Turkish wording of the legislation views.
const changeKinds: Record<string, string> = {
  degisiklik: "değişti",
  ek: "ek geldi",
  mulga: "yürürlükten kalktı",
  iptal: "iptal edildi",
};

export const changeWording = (kind: string): string => changeKinds[kind] ?? kind;

const longFormat = new Intl.DateTimeFormat("tr-TR", { day: "numeric", month: "long", year: "numeric", timeZone: "Europe/Istanbul" });

/** "2026-11-20" → "20 Kasım 2026". */
export function longDate(isoDate: string): string {
  const date = new Date(`${isoDate.slice(0, 10)}T12:00:00Z`);
  return Number.isNaN(date.getTime()) ? isoDate : longFormat.format(date);
}

/** The codes offered as filters, in the order of the search progress breakdown. */
export const mainCodes = ["HMK", "CMK", "TCK", "TBK", "TMK", "TTK", "İİK"] as const;
