// The views of the main window and the interface state remembered between runs.
import { local } from "../../data/storage";

export type View =
  | "workspace"
  | "calculators"
  | "calendar"
  | "uyap"
  | "tevkil"
  | "caseFiles"
  | "mevzuat"
  | "saved"
  | "siteRapor"
  | "kararSayfasi"
  | "mevzuatSayfasi"
  | "help"
  | "admin";

export type Mode = "sohbet" | "karar" | "mevzuat" | "dilekce" | "sozlesme" | "karsilastir";

export const modeLabels: Record<Mode, string> = {
  sohbet: "Sohbet",
  karar: "Karar",
  mevzuat: "Mevzuat",
  dilekce: "Dilekçe",
  sozlesme: "Sözleşme",
  karsilastir: "Karşılaştırma",
};

export type SavedSection = "kararlar" | "mevzuat" | "analizler" | "siteler" | "taslaklar" | "karsilastirmalar";

export const savedSectionLabels: Record<SavedSection, string> = {
  kararlar: "Kayıtlı Kararlar",
  mevzuat: "Kayıtlı Mevzuatlar",
  analizler: "Kayıtlı Analizler",
  siteler: "Site Taramaları",
  taslaklar: "Kayıtlı Dilekçeler",
  karsilastirmalar: "Kayıtlı Karşılaştırmalar",
};

export const keys = {
  sidebarExpanded: "morun.sidebar.expanded.v1",
  chatOpen: "morun.chat.open.v1",
  lastMode: "morun.lastMode.v1",
  view: "morun.view.v1",
  savedSection: "morun.savedSection.v1",
  disclaimerAccepted: "velmira.disclaimerAccepted.v1",
  feedbackShown: "doravek.geribildirim.gosterildi.v1",
  uyapLastLook: "doravek:uyapSonBakis",
  officeInvitation: "doravek.buro_davet",
} as const;

export const narrowQuery = "(max-width: 767px)";

const restorableViews: readonly View[] = ["calculators", "calendar", "uyap", "caseFiles", "mevzuat", "help", "saved"];
const rememberedModes: readonly Mode[] = ["mevzuat", "dilekce", "sozlesme", "sohbet", "karar"];
const restorableSections: readonly SavedSection[] = ["kararlar", "mevzuat", "analizler", "taslaklar", "karsilastirmalar"];

/** The first view: the address fragment wins, then the stored view if it may be restored. */
export function initialView(fragment: string, stored: string | null): View {
  if (fragment === "#admin") return "admin";
  if (fragment === "#uyap") return "uyap";
  if (fragment === "#takvim") return "calendar";
  return restorableViews.includes(stored as View) ? (stored as View) : "workspace";
}

export function initialMode(stored: string | null): Mode {
  return rememberedModes.includes(stored as Mode) ? (stored as Mode) : "sohbet";
}

export function initialSavedSection(stored: string | null): SavedSection {
  return restorableSections.includes(stored as SavedSection) ? (stored as SavedSection) : "kararlar";
}

/** Narrow screens always start collapsed; elsewhere an absent value means expanded. */
export function initialSidebarExpanded(narrow: boolean, stored: string | null): boolean {
  return narrow ? false : stored !== "0";
}

export function readInitialState(fragment: string, narrow: boolean) {
  return {
    view: initialView(fragment, local.get(keys.view)),
    mode: initialMode(local.get(keys.lastMode)),
    savedSection: initialSavedSection(local.get(keys.savedSection)),
    sidebarExpanded: initialSidebarExpanded(narrow, local.get(keys.sidebarExpanded)),
    chatOpen: local.get(keys.chatOpen) !== "0",
  };
}

/** Counts on the expanded sidebar read "99+" above 99; badges on the rail "9+" above 9. */
export const sidebarCount = (n: number): string => (n > 99 ? "99+" : String(n));
export const railBadge = (n: number): string => (n > 9 ? "9+" : String(n));
