// Photos and TIFF scans: decoded, drawn to a canvas within the size caps, encoded as JPEG and read by
// the OCR dispatcher. The TIFF decoder loads on first use.
import { fitLongerSide, intakeLimits, mimeFromName, normaliseAndCut } from "../../engine/intake";
import type { DocumentText } from "../../engine/intake";
import { jpegBase64, release, surface } from "./canvas";
import { type ExtractOptions, type IntakeFile, fileBytes, record } from "./file";
import { HATA, IntakeError } from "./messages";
import { type OcrImage, ocrDispatcher } from "./ocr";

// A page this large would need gigabytes as RGBA; such a page is left out rather than let it take the
// whole application down.
const MAX_TIFF_PIXELS = 80_000_000;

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
  let url: string;
  try {
    url = await readAsDataUrl(asBlob(file, await fileBytes(file)));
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

function tiffPage(library: Utif, buffer: ArrayBuffer, ifd: import("utif2").IFD): OcrImage | null {
  try {
    library.decodeImage(buffer, ifd);
  } catch {
    return null;
  }
  const width = Number(ifd.width) || 0;
  const height = Number(ifd.height) || 0;
  if (width <= 0 || height <= 0 || width * height > MAX_TIFF_PIXELS) return null;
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
  for (const ifd of ifds.slice(0, limit)) {
    const image = tiffPage(library, buffer, ifd);
    if (image) images.push(image);
  }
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
