import { engineExports } from "./index";

export interface SpecialDay {
  id: string;
  kind: "celebration" | "remembrance";
  text: string;
}

interface SpecialDayExports {
  specialDay(year: number, month: number, day: number): string;
}

/** The greeting banner for a calendar day, or null when the day has none. */
export function specialDay(year: number, month: number, day: number): SpecialDay | null {
  return JSON.parse(engineExports<SpecialDayExports>().specialDay(year, month, day)) as SpecialDay | null;
}
