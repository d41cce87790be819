// The pure rules of case files: the object name of a stored source file, the document groups, the
// type of a file the browser gives none, the sensitive-mode suggestion, the actor wording of the
// activity log and the AI-use log's CSV.

/** Intake's limit for a case document, and the bucket's. */
export const CASE_DOC_LIMIT = 26_214_400;

/** Compatibility decomposition, anything but letters, digits, "_", "." and "-" to "_", the last 100 kept. */
export function safeName(name: string): string {
  const replaced = name.normalize("NFKD").replace(/[^\p{L}\p{N}_.-]+/gu, "_").replace(/_+/g, "_");
  const kept = Array.from(replaced).slice(-100).join("");
  return kept || "belge";
}

export type DocumentGroup = "karar" | "dilekce" | "tebligat" | "bilirkisi" | "tutanak" | "not" | "diger";

export const documentGroupLabels: Record<DocumentGroup, string> = {
  karar: "Kararlar ve ara kararlar",
  dilekce: "Dilekçeler",
  tebligat: "Tebligat ve mazbatalar",
  bilirkisi: "Bilirkişi ve keşif",
  tutanak: "Tutanaklar",
  not: "Notlar",
  diger: "Diğer",
};

const groupPatterns: [DocumentGroup, RegExp][] = [
  ["tebligat", /tebli[gğ]|mazbata|tebell[uü][gğ]|davetiye/u],
  ["bilirkisi", /bilirki[şs]i|ke[şs]if|ekspertiz/u],
  ["karar", /tensip|ara karar|karar|h[üu]k[üu]m|ilam|gerek[çc]eli|muht[ıi]ra|tedbir/u],
  ["tutanak", /tutana[kğ]|zab[ıi]t|zapt/u],
  ["dilekce", /dilek[çc]e|beyan|itiraz|cevap|talep|lay[ıi]ha|istinaf|temyiz|ba[şs]vuru|ihtarname/u],
];

export function documentGroup(doc: { name: string; mime?: string | null }): DocumentGroup {
  if (doc.mime === "text/plain") return "not";
  const name = doc.name.toLocaleLowerCase("tr-TR").replace(/\.[^.]{2,5}$/u, "");
  return groupPatterns.find(([, pattern]) => pattern.test(name))?.[0] ?? "diger";
}

const mimeByExtension: Record<string, string> = {
  pdf: "application/pdf",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  doc: "application/msword",
  rtf: "application/rtf",
  odt: "application/vnd.oasis.opendocument.text",
  ods: "application/vnd.oasis.opendocument.spreadsheet",
  odp: "application/vnd.oasis.opendocument.presentation",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  xls: "application/vnd.ms-excel",
  pptx: "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  ppt: "application/vnd.ms-powerpoint",
  pages: "application/vnd.apple.pages",
  numbers: "application/vnd.apple.numbers",
  key: "application/vnd.apple.keynote",
  udf: "application/x-uyap-udf",
  eyp: "application/x-uyap-eyp",
  png: "image/png",
  webp: "image/webp",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  bmp: "image/bmp",
  heic: "image/heic",
  heif: "image/heif",
  tif: "image/tiff",
  tiff: "image/tiff",
  txt: "text/plain",
  md: "text/markdown",
  markdown: "text/markdown",
  csv: "text/csv",
  tsv: "text/tab-separated-values",
  json: "application/json",
  xml: "application/xml",
  html: "text/html",
  htm: "text/html",
  log: "text/plain",
  eml: "message/rfc822",
  msg: "application/vnd.ms-outlook",
  zip: "application/zip",
  mp3: "audio/mpeg",
  m4a: "audio/mp4",
  wav: "audio/wav",
  mp4: "video/mp4",
};

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLocaleLowerCase("tr-TR");
}

export function mimeForFile(name: string, browserType: string): string {
  return browserType || mimeByExtension[extensionOf(name)] || "application/octet-stream";
}

const sensitiveCategories: [string, string[]][] = [
  ["ceza", ["ağır ceza", "asliye ceza", "sulh ceza", "çocuk mahkemesi", "ceza dava", "infaz", "tutuk", "kovuşturma", "soruşturma", "sanık", "şüpheli", "iddianame", "cmk", "tck"]],
  ["aile", ["aile mahkemesi", "boşanma", "velayet", "nafaka", "soybağı", "nesep", "evlat edinme", "6284", "koruma kararı", "şiddet", "mal rejimi", "kişisel ilişki"]],
  ["sağlık", ["malpraktis", "tıbbi", "hekim", "hasta", "sağlık", "tedavi", "ameliyat", "engelli", "maluliyet", "akıl hastalığı", "vesayet", "kısıtla"]],
  ["göç", ["yabancılar", "oturma izni", "ikamet izni", "sınır dışı", "deport", "iltica", "uluslararası koruma", "geçici koruma", "vatandaşlık"]],
];

/** The first category whose word starts the text or follows a character that is no letter or digit. */
export function sensitiveSuggestion(c: { court?: string | null; subject?: string | null; name?: string | null; description?: string | null }): string | null {
  const text = [c.court, c.subject, c.name, c.description].filter(Boolean).join(" ").toLocaleLowerCase("tr-TR");
  for (const [category, words] of sensitiveCategories) {
    for (const word of words) {
      for (let at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (at === 0 || !/[\p{L}\p{N}]/u.test(text[at - 1])) return category;
      }
    }
  }
  return null;
}

export const sensitiveSuggestionText = (category: string) =>
  `Bu bir ${category} dosyasına benziyor. Bu tür dosyalarda belgelerin yapay zekâya gönderilmemesi için hassas modu açmanızı öneririz; karar ve mevzuat araması yine çalışır.`;

export const activityWording: Record<string, [string, string]> = {
  open: ["dosyayı açtı", "dosyayı açtınız"],
  doc_open: ["belgeyi görüntüledi", "belgeyi görüntülediniz"],
  doc_download: ["belgeyi indirdi", "belgeyi indirdiniz"],
  doc_upload: ["belge yükledi", "belge yüklediniz"],
  doc_delete: ["belgeyi sildi", "belgeyi sildiniz"],
  doc_rename: ["belgenin adını değiştirdi", "belgenin adını değiştirdiniz"],
  note_add: ["not ekledi", "not eklediniz"],
  case_update: ["dosya bilgilerini düzenledi", "dosya bilgilerini düzenlediniz"],
  content_add: ["dosyaya ekledi", "dosyaya eklediniz"],
  content_remove: ["dosyadan çıkardı", "dosyadan çıkardınız"],
  share: ["paylaşım açtı", "paylaşım açtınız"],
  accept: ["katıldı", "katıldınız"],
  decline: ["daveti reddetti", "daveti reddettiniz"],
  revoke: ["erişimini kaldırdı", "erişimini kaldırdınız"],
  leave: ["ayrıldı", "ayrıldınız"],
  update: ["yetkiyi değiştirdi", "yetkiyi değiştirdiniz"],
};

/** "{actor} {wording}" and whether it was done through the MCP connector (the target's "asistan" mark). */
export function activityLine(entry: { action: string; target: string | null; email: string | null; is_me: boolean }) {
  const [third, first] = activityWording[entry.action] ?? [entry.action, entry.action];
  const actor = entry.is_me ? "Siz" : entry.email || "bilinmeyen kullanıcı";
  const target = entry.target ?? "";
  const viaAssistant = target === "asistan" || target.endsWith(" · asistan");
  return {
    title: `${actor} ${entry.is_me ? first : third}`,
    target: viaAssistant ? target.slice(0, Math.max(0, target.length - "asistan".length)).replace(/ · $/, "") : target,
    subtitle: viaAssistant ? "asistan (MCP) üzerinden" : "uygulamadan",
  };
}

export const aiModeLabels: Record<string, string> = {
  sohbet: "Sohbet",
  karar: "Karar araması",
  mevzuat: "Mevzuat araması",
  dilekce: "Dilekçe taslağı",
  sozlesme: "Sözleşme analizi",
  "karsi-arguman": "Karşı argüman",
  arastirma: "Derin araştırma",
  sure: "Süre taraması",
  tablo: "Tablo çıkarımı",
  ozet: "Karar özeti",
  karsilastir: "Belge karşılaştırma",
};

export interface AiLogEntry {
  id: string;
  created_at: string;
  user_id: string | null;
  mode: string;
  summary: string;
  source_count: number;
  model: string | null;
  masked_count: number;
  verified: boolean;
  verified_at: string | null;
  verified_note: string | null;
  verified_by: string | null;
}

/**
 * Every cell quoted with inner quotes doubled. A value a spreadsheet would take for a formula
 * (starting with =, +, -, @, and tab or carriage return, which spreadsheets treat alike) gets an
 * apostrophe in front.
 */
export function csvCell(value: string): string {
  const safe = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value;
  return `"${safe.replace(/"/g, '""')}"`;
}

export const trDateTime = (iso: string) =>
  new Date(iso).toLocaleString("tr-TR", { timeZone: "Europe/Istanbul" });

export function aiLogCsv(entries: readonly AiLogEntry[], caseName: string, now: Date): string {
  const header = ["Tarih", "İşlem", "Amaç / istem özeti", "Kaynak sayısı", "Model", "Maskelenen alan", "Doğrulandı", "Doğrulama tarihi", "Doğrulama notu"];
  const rows = entries.map((e) => [
    trDateTime(e.created_at),
    aiModeLabels[e.mode] ?? e.mode,
    e.summary,
    String(e.source_count),
    e.model ?? "",
    String(e.masked_count),
    e.verified ? "Evet" : "Hayır",
    e.verified_at ? trDateTime(e.verified_at) : "",
    e.verified_note ?? "",
  ]);
  const lines = [
    csvCell(`Müvekkil dosyası: ${caseName}`),
    csvCell(`Yapay zeka kullanım kaydı, dışa aktarma tarihi: ${now.toLocaleString("tr-TR", { timeZone: "Europe/Istanbul" })}`),
    "",
    header.map(csvCell).join(","),
    ...rows.map((row) => row.map(csvCell).join(",")),
  ];
  return "\uFEFF" + lines.join("\n");
}

export function aiLogFileName(caseName: string): string {
  return `yz-kullanim-kaydi-${caseName.replace(/[^\p{L}\p{N}]+/gu, "-").slice(0, 40)}.csv`;
}
