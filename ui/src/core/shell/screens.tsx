// Full-page screens, each loaded on first show. Screens whose feature has not landed yet show a
// calm "coming" state so the frame is complete from the start.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { View } from "./views";

export interface ScreenProps {
  onBackToWorkspace: () => void;
}

const titles: Partial<Record<View, string>> = {
  calculators: "Hesaplayıcılar",
  calendar: "Takvim",
  uyap: "UYAP",
  caseFiles: "Dosyalarım",
  mevzuat: "Resmî Gazete uyarıları",
  saved: "Kayıtlılar",
  siteRapor: "Site taraması raporu",
  kararSayfasi: "Karar",
  mevzuatSayfasi: "Mevzuat",
  help: "Yardım",
  admin: "Yönetim",
};

export const screenTitle = (view: View): string => titles[view] ?? "Doravek AI";

const comingSoon = (view: View) =>
  lazy(async () => {
    const { ComingSoon } = await import("./ComingSoon");
    return { default: (props: ScreenProps) => <ComingSoon title={screenTitle(view)} {...props} /> };
  });

export const screens: Partial<Record<View, LazyExoticComponent<ComponentType<ScreenProps>>>> = Object.fromEntries(
  (Object.keys(titles) as View[]).map((view) => [view, comingSoon(view)]),
);
screens.calculators = lazy(() => import("../../practice/calculators/CalculatorsScreen"));
screens.kararSayfasi = lazy(() => import("../../assistant/caselaw/DecisionPage"));
screens.mevzuat = lazy(() => import("../../assistant/legislation/AlertsScreen"));
screens.caseFiles = lazy(() => import("../../practice/caseFiles/CaseFilesScreen"));
screens.mevzuatSayfasi = lazy(() => import("../../assistant/legislation/StatutePage"));
