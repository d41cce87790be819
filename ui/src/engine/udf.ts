// UYAP's UDF format and the petition layout model, from the engine. Structures cross the boundary
// as JSON text and are parsed here; screens use these typed functions only.
import { engineExports } from "./index";

interface UdfExports {
  udfParseXml(xml: string): string;
  udfXmlToText(xml: string): string;
  udfText(xml: string): string;
  udfRenderXml(xml: string): string;
  udfNumberMarker(numberType: string, n: number): string;
  udfToRoman(n: number): string;
  udfToAlpha(n: number): string;
  udfArgbHex(argb: number): string;
  udfBulletTable(): string;
  udfSatirlaraAyir(text: string): string;
  udfSatirStili(): string;
  udfBuildContentXml(text: string): string;
  udfDilekceDosyaAdi(text: string, hasCase: boolean, caseNumber: string, year: number, month: number, day: number): string;
  udfCmToPt(cm: number): number;
  udfCmToTwip(cm: number): number;
  udfPtToTwip(pt: number): number;
}

const udf = () => engineExports<UdfExports>();

/** One element of the tolerant parser's tree; the document node has the empty tag. */
export interface XmlNode {
  tag: string;
  attrs: Record<string, string>;
  children: XmlNode[];
  text: string;
}

/** Never fails: malformed XML gives whatever structure could be recognised. */
export const parseXml = (xml: string): XmlNode => JSON.parse(udf().udfParseXml(xml)) as XmlNode;

/** First child element with that tag. */
export const child = (node: XmlNode, tag: string): XmlNode | undefined => node.children.find((c) => c.tag === tag);

/** A numeric attribute: absent, empty or not a finite decimal number gives `fallback`. */
export function num(node: XmlNode, name: string, fallback: number): number {
  const raw = node.attrs[name]?.trim();
  if (!raw || !/^[-+0-9.eE]+$/.test(raw)) return fallback;
  const value = Number(raw);
  return Number.isFinite(value) ? value : fallback;
}

/** Structured text of a content.xml; falls back to the raw document text, never fails. */
export const udfXmlToText = (xml: string): string => udf().udfXmlToText(xml);

/** The text shown for a content.xml: structured, else the raw CDATA text; throws the Turkish message. */
export function udfContentText(xml: string): string {
  const reply = JSON.parse(udf().udfText(xml)) as { ok: true; text: string } | { ok: false; message: string };
  if (!reply.ok) throw new Error(reply.message);
  return reply.text;
}

/** HTML of one page-like block (class "udf-page"); values are escaped, the caller still sanitises. */
export const renderUdfXml = (xml: string): string => udf().udfRenderXml(xml);

export const numberMarker = (numberType: string | undefined, n: number): string =>
  udf().udfNumberMarker(numberType ?? "", n);
export const toRoman = (n: number): string => udf().udfToRoman(n);
export const toAlpha = (n: number): string => udf().udfToAlpha(n);
/** Low 24 bits of an ARGB integer as "#rrggbb". */
export const argbHex = (argb: number): string => udf().udfArgbHex(argb);

let bulletTable: Readonly<Record<string, string>> | undefined;
/** BulletType → marker; a type not listed (or none) is "•". */
export const BULLET: Readonly<Record<string, string>> = new Proxy(
  {},
  {
    get: (_target, key) => (typeof key === "string" ? (bulletTable ??= JSON.parse(udf().udfBulletTable()))[key] : undefined),
    ownKeys: () => Reflect.ownKeys((bulletTable ??= JSON.parse(udf().udfBulletTable()))),
    getOwnPropertyDescriptor: (_target, key) => {
      const table = (bulletTable ??= JSON.parse(udf().udfBulletTable())) as Record<string, string>;
      return typeof key === "string" && key in table
        ? { value: table[key], enumerable: true, configurable: true, writable: false }
        : undefined;
    },
  },
);

export type SatirTuru = "bos" | "mahkeme" | "etiket" | "kimlik" | "bolum" | "govde" | "madde" | "imza";
export const SATIR_TURLERI: readonly SatirTuru[] = ["bos", "mahkeme", "etiket", "kimlik", "bolum", "govde", "madde", "imza"];

/** A petition line: the raw line, its kind and, for label lines, the UTF-16 position after the first colon. */
export interface Satir {
  ham: string;
  tur: SatirTuru;
  etiketSonu?: number;
}

export const satirlaraAyir = (text: string): Satir[] => JSON.parse(udf().udfSatirlaraAyir(text)) as Satir[];

export interface SatirStili {
  hiza: "sol" | "orta" | "sag" | "iki-yana";
  /** true, false, or "etiket": only the label up to and including its colon. */
  kalin: boolean | "etiket";
  oncePt: number;
  sonraPt: number;
  ilkSatirCm?: number;
  sonrakiyleBirlikte?: boolean;
  bolunmez?: boolean;
}

let stiller: Record<SatirTuru, SatirStili> | undefined;
const stilTablosu = () => (stiller ??= JSON.parse(udf().udfSatirStili()) as Record<SatirTuru, SatirStili>);

/** Line settings by kind. Read from the engine the first time a kind is looked up. */
export const SATIR_STILI: Readonly<Record<SatirTuru, Readonly<SatirStili>>> = Object.defineProperties(
  {} as Record<SatirTuru, SatirStili>,
  Object.fromEntries(SATIR_TURLERI.map((tur) => [tur, { get: () => stilTablosu()[tur], enumerable: true }])),
);

/** The petition as UYAP's content.xml. Never fails. */
export const buildUdfContentXml = (text: string): string => udf().udfBuildContentXml(text);

/** A calendar day in Istanbul. */
export interface IstanbulDay {
  year: number;
  month: number;
  day: number;
}

/** File name for a petition sent to UYAP, for the given Istanbul day. */
export const dilekceDosyaAdiOn = (text: string, caseNumber: string | null | undefined, today: IstanbulDay): string =>
  udf().udfDilekceDosyaAdi(text, caseNumber != null, caseNumber ?? "", today.year, today.month, today.day);

/** Page and type of a petition. */
export const kenarCm = 2.5;
export const aile = "Times New Roman";
export const punto = 12;
export const satirAraligi = 1.5;
export const sayfaNoPunto = 10;

export const cmToPt = (cm: number): number => udf().udfCmToPt(cm);
export const cmToTwip = (cm: number): number => udf().udfCmToTwip(cm);
export const ptToTwip = (pt: number): number => udf().udfPtToTwip(pt);
