// Photos and TIFF scans: decoded, drawn to a canvas within the size caps, encoded as JPEG and read by
// the OCR dispatcher. The TIFF decoder loads on first use.
import { fitLongerSide, imageSize, intakeLimits, mimeFromName, normaliseAndCut } from "../../engine/intake";
import type { DocumentText } from "../../engine/intake";
import { jpegBase64, release, surface } from "./canvas";
import { type ExtractOptions, type IntakeFile, fileBytes, record } from "./file";
import { HATA, IntakeError } from "./messages";
import { type OcrImage, ocrDispatcher } from "./ocr";

// A JPEG's metadata segments can push its frame header past the first bytes; a megabyte holds it
// in every ordinary photo, and the whole file is read only when it does not.
const HEADER_HEAD = 1024 * 1024;

/**
 * Checks the size a photo's header claims before the browser decodes it: a picture this large would
 * need gigabytes as RGBA and take the whole application down. Throws the Turkish refusal.
 */
function checkPhotoSize(bytes: Uint8Array): void {
  const size = imageSize(bytes.subarray(0, HEADER_HEAD)) ?? (bytes.length > HEADER_HEAD ? imageSize(bytes) : null);
  if (!size) throw new IntakeError(HATA.gorselCozulemedi);
  const { maxImagePixels } = intakeLimits();
  if (size.width * size.height > maxImagePixels) throw new IntakeError(HATA.gorselCokBuyuk(size.width, size.height, maxImagePixels));
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("okunamadı")));
    reader.onerror = () => reject(reader.error ?? new Error("okunamadı"));
    reader.readAsDataURL(blob);
  });
}

function asBlob(file: IntakeFile, bytes: Uint8Array): Blob {
  if (typeof Blob !== "undefined" && file instanceof Blob && file.type) return file;
  return new Blob([bytes as BlobPart], { type: file.type || mimeFromName(file.name) });
}

const progressOf = (options: ExtractOptions) => (state: import("./ocr").OcrDurumu | null) =>
  options.onProgress?.(state ? { asama: "ocr", ...state } : { asama: "okuma" });

export async function extractImage(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  const bytes = await fileBytes(file);
  checkPhotoSize(bytes);
  let url: string;
  try {
    url = await readAsDataUrl(asBlob(file, bytes));
  } catch {
    throw new IntakeError(HATA.gorselOkunamadi);
  }
  const picture = new Image();
  try {
    picture.src = url;
    await picture.decode();
    if (!picture.naturalWidth || !picture.naturalHeight) throw new Error("boş");
  } catch {
    throw new IntakeError(HATA.gorselCozulemedi);
  }
  const limits = intakeLimits();
  const size = fitLongerSide(picture.naturalWidth, picture.naturalHeight, limits.photoMaxSide);
  const drawn = surface(size.width, size.height);
  if (!drawn) throw new IntakeError(HATA.goruntuIslenemedi);
  let image: OcrImage;
  try {
    drawn.context.drawImage(picture, 0, 0, size.width, size.height);
    image = { data: jpegBase64(drawn.canvas, limits.photoJpegQuality), mime: "image/jpeg" };
  } catch {
    throw new IntakeError(HATA.goruntuIslenemedi);
  } finally {
    release(drawn.canvas);
  }
  const ocr = await ocrDispatcher();
  const text = normaliseAndCut(await ocr.ocrPages([image], progressOf(options)));
  return record(file, "image", text.text, text.truncated, { pages: 1, ocr: true, ocrPages: 1, ocrCihaz: ocr.sonOcrCihazdaMi() });
}

type Utif = typeof import("utif2");
let utif: Promise<Utif> | undefined;
const loadUtif = () => (utif ??= import("utif2").then((m) => ((m as { default?: Utif }).default ?? m) as Utif));

/** Width and height from a page's own tags (ImageWidth, ImageLength), read before any pixel is. */
function declaredTiffSize(ifd: import("utif2").IFD): { width: number; height: number } {
  const tag = (id: number) => Number((ifd as Record<string, unknown[] | undefined>)[`t${id}`]?.[0]) || 0;
  return { width: tag(256), height: tag(257) };
}

type TiffPage = OcrImage | { tooLarge: { width: number; height: number } } | null;

function tiffPage(library: Utif, buffer: ArrayBuffer, ifd: import("utif2").IFD): TiffPage {
  const declared = declaredTiffSize(ifd);
  if (declared.width * declared.height > intakeLimits().maxImagePixels) return { tooLarge: declared };
  try {
    library.decodeImage(buffer, ifd);
  } catch {
    return null;
  }
  const width = Number(ifd.width) || 0;
  const height = Number(ifd.height) || 0;
  if (width <= 0 || height <= 0 || width * height > intakeLimits().maxImagePixels) return null;
  let rgba: Uint8Array;
  try {
    rgba = library.toRGBA8(ifd);
  } catch {
    return null;
  }
  if (rgba.length < width * height * 4) return null;
  const full = surface(width, height);
  if (!full) throw new IntakeError(HATA.tifSayfasiIslenemedi);
  const limits = intakeLimits();
  const size = fitLongerSide(width, height, limits.tiffMaxSide);
  const scaled = surface(size.width, size.height);
  if (!scaled) {
    release(full.canvas);
    throw new IntakeError(HATA.tifSayfasiIslenemedi);
  }
  try {
    full.context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer as ArrayBuffer, rgba.byteOffset, width * height * 4), width, height), 0, 0);
    scaled.context.drawImage(full.canvas, 0, 0, size.width, size.height);
    return { data: jpegBase64(scaled.canvas, limits.tiffJpegQuality), mime: "image/jpeg" };
  } catch {
    throw new IntakeError(HATA.tifSayfasiIslenemedi);
  } finally {
    release(full.canvas);
    release(scaled.canvas);
  }
}

export async function extractTif(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  const library = await loadUtif();
  const bytes = await fileBytes(file);
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  let ifds: import("utif2").IFD[];
  try {
    ifds = library.decode(buffer);
  } catch {
    throw new IntakeError(HATA.tifCozulemedi);
  }
  if (!ifds.length) throw new IntakeError(HATA.tifSayfaYok);
  const limit = Math.max(0, options.maxOcrPages ?? intakeLimits().maxOcrPages);
  const images: OcrImage[] = [];
  let tooLarge: { width: number; height: number } | undefined;
  for (const ifd of ifds.slice(0, limit)) {
    const page = tiffPage(library, buffer, ifd);
    if (page && "tooLarge" in page) tooLarge ??= page.tooLarge;
    else if (page) images.push(page);
  }
  if (!images.length && tooLarge) throw new IntakeError(HATA.tifCokBuyuk(tooLarge.width, tooLarge.height, intakeLimits().maxImagePixels));
  if (!images.length) throw new IntakeError(HATA.tifGoruntuYok);
  const ocr = await ocrDispatcher();
  const text = normaliseAndCut(await ocr.ocrPages(images, progressOf(options)));
  if (!text.text) throw new IntakeError(HATA.tifOcrBos);
  return record(file, "tif", text.text, text.truncated || ifds.length > limit, {
    pages: ifds.length,
    ocr: true,
    ocrPages: images.length,
    ocrCihaz: ocr.sonOcrCihazdaMi(),
  });
}
