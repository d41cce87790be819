// Names the case-law screens show: courts, categories, court marks and dates.
export const courtLabels: Record<string, string> = {
  yargitay: "Yargıtay",
  danistay: "Danıştay",
  aym: "Anayasa Mahkemesi",
  bam: "İstinaf (BAM)",
  yerel: "İlk Derece",
  kyb: "Kanun Yararına Bozma",
  bolge_adliye: "Bölge Adliye",
  idare: "İdare",
  asliye_hukuk: "Asliye Hukuk",
  asliye_ceza: "Asliye Ceza",
  asliye_ticaret: "Asliye Ticaret",
  aile: "Aile",
  is: "İş",
  ticaret: "Ticaret",
  gib: "GİB",
  rekabet: "Rekabet",
  sayistay: "Sayıştay",
  kik: "KİK",
  aihm: "AİHM",
  uyusmazlik: "Uyuşmazlık Mahkemesi",
  kvkk: "KVKK",
};

export const categoryLabels: Record<string, string> = {
  bosanma: "Boşanma",
  nafaka: "Nafaka",
  velayet: "Velayet",
  mal_rejimi: "Mal Rejimi",
  aile: "Aile Hukuku",
  is: "İş Hukuku",
  icra: "İcra/İflas",
  ceza: "Ceza",
  idari: "İdari",
  tuketici: "Tüketici",
  kira: "Kira",
  miras: "Miras",
  tazminat: "Tazminat",
  vergi: "Vergi",
  sosyal_guvenlik: "Sosyal Güvenlik",
  ticaret: "Ticaret",
  tapu: "Tapu",
};

// Marks drawn for this product (simple shapes, no official emblem). Courts without one get a dot.
const marks: Record<string, string> = {
  yargitay: "/courts/yargitay.svg",
  kyb: "/courts/yargitay.svg",
  aym: "/courts/aym.svg",
  kik: "/courts/kik.svg",
  sayistay: "/courts/sayistay.svg",
  bam: "/courts/bolge_adliye.png",
  yerel: "/courts/bolge_adliye.png",
  bolge_adliye: "/courts/bolge_adliye.png",
  asliye_ticaret: "/courts/bolge_adliye.png",
  danistay: "/courts/danistay.svg",
  gib: "/courts/gib.svg",
  rekabet: "/courts/rekabet.svg",
  aihm: "/courts/aihm.png",
  kvkk: "/courts/kvkk.png",
  uyusmazlik: "/courts/uyusmazlik.png",
};

export const courtMark = (court: string): string | null => marks[court] ?? null;

const dotColours = ["#1f4e79", "#2e6b3f", "#8a4b08", "#6b2c70", "#a4262c", "#0f6b6b"];
export function courtDotColour(court: string): string {
  let hash = 0;
  for (const unit of court) hash = (hash * 31 + (unit.codePointAt(0) ?? 0)) >>> 0;
  return dotColours[hash % dotColours.length];
}

export const courtLabel = (court: string | null | undefined): string => (court ? (courtLabels[court] ?? court) : "");

/** "2024-02-12" → "12.02.2024"; anything else as written. */
export function shortDate(value: string | null | undefined): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(value ?? "");
  return match ? `${match[3]}.${match[2]}.${match[1]}` : (value ?? "");
}
