// What intake needs of a file: its name, size, type and bytes. A browser File fits as it is.
import { IntakeError } from "./messages";
import type { DocumentKind, DocumentText } from "../../engine/intake";

export interface IntakeFile {
  name: string;
  size: number;
  type?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface ExtractOptions {
  /** Bytes; 25 MiB when not given. */
  maxSize?: number;
  /** Pages of a PDF or TIFF that may go to OCR; 200 when not given; 0 turns PDF OCR off. */
  maxOcrPages?: number;
  /** Gives an empty "other" record instead of refusing a kind no reader takes. */
  allowUnsupported?: boolean;
  onProgress?: (progress: import("./ocr").IntakeProgress | null) => void;
}

export async function fileBytes(file: IntakeFile): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

export function record(
  file: IntakeFile,
  kind: DocumentKind,
  text: string,
  truncated: boolean,
  extra: Partial<Pick<DocumentText, "pages" | "ocr" | "ocrPages" | "ocrCihaz">> = {},
): DocumentText {
  return { name: file.name, size: file.size, kind, text, truncated, ...extra, uploadedAt: Date.now() };
}

/** Failures of the libraries and the engine pass through; anything without a message gets one. */
export function asError(error: unknown, fallback: string): Error {
  if (error instanceof Error && error.message) return error;
  if (typeof error === "string" && error) return new IntakeError(error);
  return new IntakeError(fallback);
}
