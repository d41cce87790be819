// The user's profile as the assistant's functions receive it.
import { readJson } from "../../data/storage";

export const profileKey = "morun.userProfile.v1";

export const roleLabels: Record<string, string> = {
  avukat: "Avukat",
  stajyer: "Stajyer avukat",
  ogrenci: "Hukuk öğrencisi",
  akademisyen: "Akademisyen",
  vatandas: "Hukukçu değilim",
};

/** `{role: <label>, focus}` with only the parts that are set; undefined when both are empty. */
export function profileField(stored: unknown = readJson<unknown>("local", profileKey)): { role?: string; focus?: string } | undefined {
  const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  const role = typeof record.role === "string" ? roleLabels[record.role] : undefined;
  const focus = typeof record.focus === "string" ? record.focus.trim().slice(0, 160) : "";
  if (!role && !focus) return undefined;
  return { ...(role ? { role } : {}), ...(focus ? { focus } : {}) };
}
