export type CalcTab = "sure" | "harc" | "faiz" | "infaz" | "iscilik" | "kapak";

/** Tabs taken down while their figures are re-checked (none in this build); six or more close the page. */
export const calculatorsInMaintenance: ReadonlySet<CalcTab> = new Set();

export const allCalculatorsInMaintenance = (): boolean => calculatorsInMaintenance.size >= 6;
