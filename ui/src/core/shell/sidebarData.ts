// What the sidebar lists and counts. The lists are filled by the features that own them
// (conversations, saved items, case files, deadlines, the UYAP mirror) through `SidebarData`.
import type { Mode, SavedSection } from "./views";

export interface ConversationEntry {
  id: string;
  title: string | null;
  mode: Mode;
  updatedAt: string;
  scanning?: boolean;
}

export interface SavedEntry {
  id: string;
  title: string;
  section: SavedSection;
  /** Shared to the office by a colleague: shown with the office mark, not removable here. */
  fromColleague?: boolean;
}

export interface SidebarData {
  conversations: ConversationEntry[];
  deleted: ConversationEntry[];
  deletedCount: number;
  saved: SavedEntry[];
  caseFileCount: number;
  upcomingDeadlines: number;
  uyapNew: number;
}

export const emptySidebarData: SidebarData = {
  conversations: [],
  deleted: [],
  deletedCount: 0,
  saved: [],
  caseFileCount: 0,
  upcomingDeadlines: 0,
  uyapNew: 0,
};

export type Panel = "kayitlilar" | "gecmis" | "silinenler" | { section: SavedSection };

export const panelSearchPlaceholder: Record<string, string> = {
  gecmis: "Sohbetlerde ara",
  silinenler: "Silinenlerde ara",
  kayitlilar: "Kayıtlılarda ara",
  kararlar: "Kararlarda ara",
  mevzuat: "Mevzuatta ara",
  analizler: "Analizlerde ara",
  siteler: "Site taramalarında ara",
  taslaklar: "Dilekçelerde ara",
  karsilastirmalar: "Karşılaştırmalarda ara",
};

/** Entries whose title (or mode label) contains the typed text, compared in Turkish lower case. */
export function filterByTitle<T>(entries: T[], query: string, titleOf: (entry: T) => string): T[] {
  const needle = query.trim().toLocaleLowerCase("tr");
  if (!needle) return entries;
  return entries.filter((entry) => titleOf(entry).toLocaleLowerCase("tr").includes(needle));
}

export const removeLabel: Record<SavedSection, string> = {
  kararlar: "Kayıtlardan çıkar",
  mevzuat: "Kayıtlardan çıkar",
  analizler: "Analizi sil",
  siteler: "Taramayı sil",
  taslaklar: "Sil",
  karsilastirmalar: "Sil",
};

export const emptySectionText: Record<SavedSection, string> = {
  kararlar: "Henüz kayıtlı kararınız yok.",
  mevzuat: "Henüz kayıtlı mevzuatınız yok.",
  analizler: "Henüz kayıtlı analiziniz yok.",
  siteler: "Henüz site taramanız yok.",
  taslaklar: "Henüz kayıtlı dilekçeniz yok.",
  karsilastirmalar: "Henüz kayıtlı karşılaştırmanız yok.",
};
