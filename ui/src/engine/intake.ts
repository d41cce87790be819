// Document intake rules from the engine: kinds and MIME types by name, text decoding, the
// normaliser and cut, the PDF OCR plan, attachment blocks and the attachment-set rules, and the
// petition-file cleaner. Lengths are UTF-16 units. Texts crossing as JSON are made well-formed
// first, so a lone surrogate from a damaged file becomes U+FFFD instead of voiding the JSON.
import { engineExports } from "./index";

interface IntakeExports {
  intakeFileKind(name: string): string;
  intakeMime(name: string): string;
  intakeDecodeText(bytes: Uint8Array): string;
  intakeNormalise(raw: string): string;
  intakePlanPdfOcr(textUnits: number, pages: number, maxOcrPages: number): string;
  intakePdfTextLayer(pageTexts: string): string;
  intakeChoosePdfText(layerText: string, layerTruncated: boolean, ocrTexts: string, pages: number, sent: number): string;
  intakeFitLongerSide(width: number, height: number, maxSide: number): string;
  intakePdfRenderScale(width: number): number;
  intakeLimits(): string;
  intakeImageSize(head: Uint8Array): string;
  intakeWithAttachmentContext(message: string, documents: string, budget: number): string;
  intakeJoinAttachmentTexts(documents: string, budget: number): string;
  intakeAdmit(entries: string, name: string, size: number, mode: string): string;
  intakeEvict(entries: string, mode: string): string;
  intakeSetMessage(failures: string, skipped: number, mode: string): string;
  intakePerMessageMaximum(mode: string): number;
  intakePetitionReader(name: string): string;
  intakeCleanPetition(raw: string): string;
  intakePetitionTitle(name: string): string;
}

const intake = () => engineExports<IntakeExports>();
// Lone surrogates (from damaged files) to U+FFFD, as String.prototype.toWellFormed does.
const wellFormed = (s: string): string =>
  s.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");
const json = (value: unknown): string =>
  JSON.stringify(value, (_key, v: unknown) => (typeof v === "string" ? wellFormed(v) : v));

export type FileKind = "pdf" | "docx" | "doc" | "xlsx" | "udf" | "image" | "tif" | "text";
export type DocumentKind = FileKind | "other";

/** One user document after intake. */
export interface DocumentText {
  name: string;
  size: number;
  kind: DocumentKind;
  text: string;
  pages?: number;
  truncated: boolean;
  ocr?: boolean;
  ocrPages?: number;
  ocrCihaz?: boolean;
  uploadedAt: number;
  gonderildi?: boolean;
}

export interface CutText {
  text: string;
  truncated: boolean;
}

export interface IntakeLimits {
  /** Pixels a picture or TIFF page may have; larger ones are refused before they are decoded. */
  maxImagePixels: number;
  documentText: number;
  gather: number;
  maxOcrPages: number;
  ocrBatch: number;
  pdfJpegQuality: number;
  photoMaxSide: number;
  photoJpegQuality: number;
  tiffMaxSide: number;
  tiffJpegQuality: number;
  messageBudget: number;
  searchBudget: number;
  setMaxDocuments: number;
  setMaxCharacters: number;
  petitionText: number;
  petitionAccept: string;
}

let limits: IntakeLimits | undefined;
export const intakeLimits = (): IntakeLimits => (limits ??= JSON.parse(intake().intakeLimits()) as IntakeLimits);

/** Width and height from a PNG, JPEG, GIF, WebP or BMP header; null when none is found in `head`. */
export const imageSize = (head: Uint8Array): { width: number; height: number } | null =>
  JSON.parse(intake().intakeImageSize(head)) as { width: number; height: number } | null;

/** The kind read from the name's ending (".docx" before ".doc"), or null when no reader takes it. */
export const fileKindFromName = (name: string): FileKind | null =>
  (intake().intakeFileKind(wellFormed(name)) || null) as FileKind | null;

export const mimeFromName = (name: string): string => intake().intakeMime(wellFormed(name));

/** UTF-8 without its byte-order mark; malformed bytes become U+FFFD. */
export const decodeTextFile = (bytes: Uint8Array): string => intake().intakeDecodeText(bytes);

export const normaliseAndCut = (raw: string): CutText => JSON.parse(intake().intakeNormalise(wellFormed(raw))) as CutText;

/** Page texts joined with blank lines, as the early stop counts them. */
export const joinedLength = (lengths: readonly number[]): number =>
  lengths.reduce((sum, n) => sum + n, 0) + Math.max(0, lengths.length - 1) * 2;

export interface OcrPlan {
  run: boolean;
  /** Pages that may be sent. */
  pages: number;
  /** 1-based first and last page of each batch, in page order. */
  batches: [number, number][];
}

/** `maxOcrPages` undefined means the default. */
export const planPdfOcr = (textUnits: number, pages: number, maxOcrPages?: number): OcrPlan =>
  JSON.parse(intake().intakePlanPdfOcr(textUnits, pages, maxOcrPages ?? -1)) as OcrPlan;

export const pdfTextLayer = (pageTexts: string[]): CutText => JSON.parse(intake().intakePdfTextLayer(json(pageTexts))) as CutText;

export const choosePdfText = (
  layer: CutText,
  ocrTexts: string[],
  pages: number,
  pagesSent: number,
): CutText & { fromOcr: boolean } =>
  JSON.parse(
    intake().intakeChoosePdfText(wellFormed(layer.text), layer.truncated, json(ocrTexts), pages, pagesSent),
  ) as CutText & { fromOcr: boolean };

export const fitLongerSide = (width: number, height: number, maxSide: number): { width: number; height: number } =>
  JSON.parse(intake().intakeFitLongerSide(width, height, maxSide)) as { width: number; height: number };

export const pdfRenderScale = (widthAtScaleOne: number): number => intake().intakePdfRenderScale(widthAtScaleOne);

type Documents = DocumentText | readonly DocumentText[] | null | undefined;
const documentsJson = (documents: Documents): string =>
  json(
    (Array.isArray(documents) ? documents : documents ? [documents] : []).map((d: DocumentText) => ({
      name: d.name,
      text: d.text,
      pages: d.pages,
      truncated: d.truncated,
      ocr: d.ocr,
      gonderildi: d.gonderildi,
    })),
  );

/** The message followed by the documents' blocks within `budget` characters, then a closing note. */
export const withAttachmentContext = (message: string, documents: Documents, budget?: number): string =>
  intake().intakeWithAttachmentContext(wellFormed(message), documentsJson(documents), budget ?? intakeLimits().messageBudget);

/** The documents' texts as one search query. */
export const joinAttachmentTexts = (documents: Documents, budget?: number): string =>
  intake().intakeJoinAttachmentTexts(documentsJson(documents), budget ?? intakeLimits().searchBudget);

export type WorkspaceMode = "karar" | "mevzuat" | "dilekce" | "sozlesme" | "sohbet" | "karsilastir";

export type Admission =
  | { kind: "read" }
  | { kind: "skip" }
  | { kind: "present"; index: number }
  | { kind: "resend"; index: number };

const entriesJson = (documents: readonly DocumentText[]): string =>
  json(documents.map((d) => ({ name: d.name, size: d.size, gonderildi: d.gonderildi === true, units: d.text.length })));

/** What adding a file of this name and size to the mode's set means. */
export const admitToSet = (documents: readonly DocumentText[], name: string, size: number, mode: WorkspaceMode): Admission =>
  JSON.parse(intake().intakeAdmit(entriesJson(documents), wellFormed(name), size, mode)) as Admission;

/** Indices to remove after a newly read document was appended, ascending. */
export const evictFromSet = (documents: readonly DocumentText[], mode: WorkspaceMode): number[] =>
  JSON.parse(intake().intakeEvict(entriesJson(documents), mode)) as number[];

export const attachmentSetMessage = (failures: string[], skipped: number, mode: WorkspaceMode): string =>
  intake().intakeSetMessage(json(failures), skipped, mode);

export const perMessageMaximum = (mode: WorkspaceMode): number => intake().intakePerMessageMaximum(mode);

export type PetitionReader = "udf" | "docx" | "doc" | "pdf" | "text";
export const petitionReader = (name: string): PetitionReader | null =>
  (intake().intakePetitionReader(wellFormed(name)) || null) as PetitionReader | null;

export interface CleanedPetition {
  text: string;
  cut: boolean;
  /** At least 20 characters that are not white space. */
  readable: boolean;
}
export const cleanPetitionText = (raw: string): CleanedPetition =>
  JSON.parse(intake().intakeCleanPetition(wellFormed(raw))) as CleanedPetition;
export const petitionTitle = (name: string): string => intake().intakePetitionTitle(wellFormed(name));
