// The progress steps of a case-law search: which steps a question gets, their texts, and the
// per-court breakdown the court step shows.
import type { SearchFilters } from "./api";

export type StepStatus = "pending" | "active" | "done";

export interface CourtProgress {
  court: string;
  label: string;
  chambers: string[];
  scanned: number;
  found?: number;
  numbers?: string[];
}

export interface Step {
  key: "soru" | "cerceve" | "kanun" | "emsal" | "mahkeme" | "siralama" | "sonuc";
  label: string;
  status: StepStatus;
  detail?: string;
  chips?: string[];
  courts?: CourtProgress[];
  failed?: boolean;
}

const courtGroups: { court: string; label: string; chambers: string[] }[] = [
  { court: "aym", label: "Anayasa Mahkemesi", chambers: ["Genel Kurul", "Birinci Bölüm", "İkinci Bölüm"] },
  { court: "yargitay", label: "Yargıtay", chambers: ["Hukuk Genel Kurulu", "4. Hukuk Dairesi", "4. Ceza Dairesi", "6. Ceza Dairesi"] },
  { court: "danistay", label: "Danıştay", chambers: ["İdari Dava Daireleri Kurulu", "4. Daire", "10. Daire"] },
  { court: "bam", label: "İstinaf (BAM)", chambers: ["Hukuk Daireleri", "Ceza Daireleri"] },
  { court: "yerel", label: "İlk Derece", chambers: ["Asliye Hukuk", "Asliye Ceza", "İş"] },
  { court: "uyusmazlik", label: "Uyuşmazlık Mahkemesi", chambers: ["Hukuk Bölümü", "Ceza Bölümü"] },
  { court: "kik", label: "KİK", chambers: ["Kurul Kararları"] },
  { court: "rekabet", label: "Rekabet", chambers: ["Kurul Kararları"] },
];

export function courtBreakdown(courts: string[] | undefined): CourtProgress[] {
  const chosen = courts?.length ? courtGroups.filter((g) => courts.includes(g.court)) : courtGroups;
  return (chosen.length ? chosen : courtGroups).map((g) => ({ ...g, scanned: 0 }));
}

const lawMention = /\b(TCK|CMK|TMK|TBK|HMK|TTK|İİK|IIK|HUMK|CMUK|KTK|KVKK|İYUK|IYUK|İşK|TKHK|AY)\b|madde\s*\d+|\d+\s*sk\b/i;
const yearOrCase = /\b(19[5-9]\d|20\d\d)\b|\bE\.\s*\d+/;

export const stepTexts = {
  soru: "Soru inceleniyor",
  hazirlik: "Arama hazırlanıyor",
  cerceve: "Olayın hukuki çerçevesi belirleniyor",
  kanun: "Atıf yapılan kanunlar tespit ediliyor",
  emsal: "Emsal kararlar taranıyor",
  mahkeme: "Mahkeme kararları taranıyor",
  siralama: "Alaka düzeyi sıralanıyor",
  sonuc: "Sonuçlar değerlendiriliyor",
  listeleniyor: "Sonuçlar listeleniyor",
  bos: "Hiç karar bulunamadı. Aramanızı daraltmayı veya farklı kelimeler denemeyi düşünebilirsiniz.",
  bosFiltreli: "Seçilen filtrelerle karar bulunamadı. Filtreleri genişletmeyi deneyebilirsiniz.",
  hata: "Arama sırasında bir sorun oluştu. Tekrar deneyin.",
} as const;

/** The opening sentence of the first step. */
export function openingSentence(text: string, documents: string[]): string {
  if (documents.length && !text) return `${documents.length} belgeden (${documents.join(", ")}) emsal aranıyor.`;
  if (!text) return "En güncel kararlar listelenecek.";
  const shown = text.length > 60 ? `${text.slice(0, 60)}...` : text;
  return `'${shown}' sorusunu analiz ediyoruz.`;
}

export function initialSteps(text: string, documents: string[], chips: string[], filters: SearchFilters): Step[] {
  const plain = !text && !documents.length;
  const steps: Step[] = [
    { key: "soru", label: plain ? stepTexts.hazirlik : stepTexts.soru, status: "active", detail: openingSentence(text, documents), chips },
  ];
  if (text) steps.push({ key: "cerceve", label: stepTexts.cerceve, status: "pending" });
  if (lawMention.test(text)) steps.push({ key: "kanun", label: stepTexts.kanun, status: "pending" });
  if (yearOrCase.test(text)) steps.push({ key: "emsal", label: stepTexts.emsal, status: "pending" });
  steps.push({ key: "mahkeme", label: stepTexts.mahkeme, status: "pending", courts: courtBreakdown(filters.court) });
  if (text) steps.push({ key: "siralama", label: stepTexts.siralama, status: "pending" });
  steps.push({ key: "sonuc", label: text ? stepTexts.sonuc : stepTexts.listeleniyor, status: "pending" });
  return steps;
}

/** The six most frequent categories of a result list, most frequent first. */
export function topCategories(results: { category?: string | null }[], labels: Record<string, string>): string[] {
  const counts = new Map<string, number>();
  for (const r of results) if (r.category) counts.set(r.category, (counts.get(r.category) ?? 0) + 1);
  return [...counts.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([key]) => labels[key] ?? key);
}
