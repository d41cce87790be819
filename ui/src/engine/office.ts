import { engineExports } from "./index";

/** A reader's answer: the text, or the Turkish message to show the user unchanged. */
export type OfficeResult = { ok: true; text: string } | { ok: false; code: string; message: string };

/** A ZIP entry with the uncompressed size the archive declares for it. */
export interface ZipEntryInfo {
  name: string;
  size: number;
}

/** Which entries to inflate, and how many inflated bytes all of them may add up to. */
export type PartsSelection = { ok: true; names: string[]; limit: number; tooLarge: string };
export type PartsChoice = PartsSelection | { ok: false; code: string; message: string };

export interface XmlPart {
  name: string;
  data: Uint8Array;
}

interface OfficeExports {
  docMetni(bytes: Uint8Array): OfficeResult;
  xlsxParcalari(entries: ZipEntryInfo[]): PartsChoice;
  docxParcalari(entries: ZipEntryInfo[]): PartsChoice;
  xlsxMetni(parts: XmlPart[]): string;
  yuzdeOnar(text: string): string;
}

const office = () => engineExports<OfficeExports>();

/** Plain text of a Word 97-2003 document. */
export const docMetni = (bytes: Uint8Array): OfficeResult => office().docMetni(bytes);
/** The workbook entries worth inflating, checked against their declared sizes. */
export const xlsxParcalari = (entries: ZipEntryInfo[]): PartsChoice => office().xlsxParcalari(entries);
/** A Word package's XML parts worth inflating, checked against their declared sizes. */
export const docxParcalari = (entries: ZipEntryInfo[]): PartsChoice => office().docxParcalari(entries);
/** Plain text of a workbook from its inflated XML parts; parts that do not parse count as missing. */
export const xlsxMetni = (parts: XmlPart[]): string => office().xlsxMetni(parts);
/** On-device OCR output with misread percent signs ("9625'lik") put back as "%". */
export const yuzdeOnar = (text: string): string => office().yuzdeOnar(text);
