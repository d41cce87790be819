// A file the user hands over becomes a DocumentText. The kind comes from the name alone; every
// reader's text goes through the same normalising and cut; a failure is one Turkish message and
// never a partial record. Heavy readers load on first use.
import { loadEngine } from "../../engine";
import { type DocumentText, decodeTextFile, fileKindFromName, normaliseAndCut } from "../../engine/intake";
import { type ExtractOptions, type IntakeFile, fileBytes, record } from "./file";
import { HATA, IntakeError, VARSAYILAN_AZAMI_BOYUT } from "./messages";

export type { ExtractOptions, IntakeFile };

/** The converter's raw text: each paragraph followed by a blank line. */
export async function docxRawText(bytes: Uint8Array): Promise<string> {
  await loadEngine();
  const [mammoth, office] = await Promise.all([import("mammoth"), import("../office/officeText")]);
  let packed: Uint8Array;
  try {
    packed = office.docxMetinPaketi(bytes);
  } catch (error) {
    throw new IntakeError(error instanceof Error ? error.message : office.docxBozuk);
  }
  const arrayBuffer = packed.buffer.slice(packed.byteOffset, packed.byteOffset + packed.byteLength) as ArrayBuffer;
  // The browser build reads `arrayBuffer`, the Node build `buffer`; both accept an ArrayBuffer.
  const input = { arrayBuffer, buffer: arrayBuffer } as unknown as Parameters<typeof mammoth.extractRawText>[0];
  try {
    return (await (mammoth.default ?? mammoth).extractRawText(input)).value;
  } catch (error) {
    console.warn("[intake] Word dosyası okunamadı:", error instanceof Error ? error.message : error);
    throw new IntakeError(office.docxBozuk);
  }
}

export async function extractDocx(file: IntakeFile): Promise<DocumentText> {
  await loadEngine();
  const text = normaliseAndCut(await docxRawText(await fileBytes(file)));
  return record(file, "docx", text.text, text.truncated);
}

export async function extractOffice(file: IntakeFile, kind: "doc" | "xlsx"): Promise<DocumentText> {
  await loadEngine();
  const office = await import("../office/officeText");
  const bytes = await fileBytes(file);
  const text = normaliseAndCut(kind === "doc" ? office.docMetni(bytes) : office.xlsxMetni(bytes));
  return record(file, kind, text.text, text.truncated);
}

export async function extractUdf(file: IntakeFile): Promise<DocumentText> {
  await loadEngine();
  const udf = await import("../udf/container");
  const text = normaliseAndCut(udf.extractUdfText(await fileBytes(file)));
  return record(file, "udf", text.text, text.truncated);
}

export async function extractText(file: IntakeFile): Promise<DocumentText> {
  await loadEngine();
  const text = normaliseAndCut(decodeTextFile(await fileBytes(file)));
  return record(file, "text", text.text, text.truncated);
}

export async function extractOther(file: IntakeFile): Promise<DocumentText> {
  return record(file, "other", "", false);
}

export async function extractPdf(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  await loadEngine();
  return (await import("./pdf")).extractPdf(file, options);
}

export async function extractImage(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  await loadEngine();
  return (await import("./images")).extractImage(file, options);
}

export async function extractTif(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  await loadEngine();
  return (await import("./images")).extractTif(file, options);
}

/** The single entry point. Throws an Error carrying the message to show. */
export async function extractFile(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  const maxSize = options.maxSize ?? VARSAYILAN_AZAMI_BOYUT;
  if (file.size > maxSize) throw new IntakeError(HATA.cokBuyuk(maxSize));
  await loadEngine();
  const kind = fileKindFromName(file.name);
  options.onProgress?.({ asama: "okuma" });
  try {
    switch (kind) {
      case "pdf":
        return await extractPdf(file, options);
      case "docx":
        return await extractDocx(file);
      case "doc":
      case "xlsx":
        return await extractOffice(file, kind);
      case "udf":
        return await extractUdf(file);
      case "image":
        return await extractImage(file, options);
      case "tif":
        return await extractTif(file, options);
      case "text":
        return await extractText(file);
      default:
        if (options.allowUnsupported) return await extractOther(file);
        throw new IntakeError(HATA.desteklenmiyor);
    }
  } finally {
    options.onProgress?.(null);
  }
}
