// PDF: the text layer page by page; recognition of rendered pages when that layer is too thin. The
// renderer and its worker load on first use; the worker is a bundled asset served by our own
// loopback server.
import { choosePdfText, intakeLimits, joinedLength, pdfRenderScale, pdfTextLayer, planPdfOcr } from "../../engine/intake";
import type { DocumentText } from "../../engine/intake";
import { bundledAssetBytes } from "../../data/bundledAsset";
import { jpegBase64, release, surface } from "./canvas";
import { type ExtractOptions, type IntakeFile, fileBytes, record } from "./file";
import { HATA, IntakeError } from "./messages";
import { type OcrImage, ocrDispatcher } from "./ocr";

type Pdfjs = typeof import("pdfjs-dist");
type PdfDocument = Awaited<ReturnType<Pdfjs["getDocument"]>["promise"]>;
type PdfPage = Awaited<ReturnType<PdfDocument["getPage"]>>;

let pdfjs: Promise<Pdfjs> | undefined;

// The renderer's own decoders (JPEG 2000, JBIG2, colour profiles) and the standard fonts for PDFs that
// do not embed theirs, as bundled assets of our origin. The renderer asks for them by file name.
const bundledWasm = import.meta.glob("/node_modules/pdfjs-dist/wasm/*.wasm", { query: "?url", import: "default", eager: true });
const bundledFonts = import.meta.glob("/node_modules/pdfjs-dist/standard_fonts/*.{pfb,ttf}", {
  query: "?url",
  import: "default",
  eager: true,
});

function bundledFactory(files: Record<string, unknown>) {
  const byName = new Map(Object.entries(files).map(([path, url]) => [path.slice(path.lastIndexOf("/") + 1), String(url)]));
  return class {
    constructor(_options: { baseUrl?: string | null }) {}
    async fetch({ filename }: { filename: string }): Promise<Uint8Array> {
      const url = byName.get(filename);
      if (!url) throw new Error(`PDF yardımcı dosyası yok: ${filename}`);
      const bytes = await bundledAssetBytes(url);
      if (!bytes) throw new Error(`PDF yardımcı dosyası alınamadı: ${filename}`);
      return bytes;
    }
  };
}

const WasmFactory = bundledFactory(bundledWasm);
const StandardFontDataFactory = bundledFactory(bundledFonts);

function loadPdfjs(): Promise<Pdfjs> {
  pdfjs ??= Promise.all([import("pdfjs-dist"), import("pdfjs-dist/build/pdf.worker.min.mjs?url")]).then(
    ([library, worker]) => {
      library.GlobalWorkerOptions.workerSrc = worker.default;
      return library;
    },
  );
  pdfjs.catch(() => (pdfjs = undefined));
  return pdfjs;
}

async function pageText(page: PdfPage): Promise<string> {
  const content = await page.getTextContent();
  return content.items.map((item) => ("str" in item ? item.str : "")).join(" ");
}

async function renderPage(page: PdfPage): Promise<OcrImage> {
  const scale = pdfRenderScale(page.getViewport({ scale: 1 }).width);
  const viewport = page.getViewport({ scale });
  const drawn = surface(Math.ceil(viewport.width), Math.ceil(viewport.height));
  if (!drawn) throw new IntakeError(HATA.goruntuIslenemedi);
  try {
    await page.render({ canvas: drawn.canvas, canvasContext: drawn.context, viewport }).promise;
    return { data: jpegBase64(drawn.canvas, intakeLimits().pdfJpegQuality), mime: "image/jpeg" };
  } finally {
    release(drawn.canvas);
  }
}

/**
 * The renderer's failures in words a lawyer can act on; its own (English) text goes to the log. A
 * protected file is told apart from a broken one; everything else, a file cut short included, reads
 * as damaged.
 */
function pdfFailure(error: unknown): IntakeError {
  if (error instanceof IntakeError) return error;
  const name = error instanceof Error || (typeof error === "object" && error !== null) ? String((error as { name?: unknown }).name ?? "") : "";
  const message = error instanceof Error ? error.message : String(error);
  console.warn(`[intake] PDF okunamadı (${name || "hata"}): ${message}`);
  if (name === "PasswordException") return new IntakeError(HATA.pdfParolali);
  if (name === "InvalidPDFException") return new IntakeError(HATA.pdfGecersiz);
  return new IntakeError(HATA.pdfOkunamadi);
}

export async function extractPdf(file: IntakeFile, options: ExtractOptions = {}): Promise<DocumentText> {
  const library = await loadPdfjs();
  const data = await fileBytes(file);
  try {
    return await readPdf(library, file, data, options);
  } catch (error) {
    throw pdfFailure(error);
  }
}

async function readPdf(library: Pdfjs, file: IntakeFile, data: Uint8Array, options: ExtractOptions): Promise<DocumentText> {
  const document = await library.getDocument({
    data,
    isEvalSupported: false,
    WasmFactory,
    StandardFontDataFactory,
    useWorkerFetch: false,
  }).promise;
  try {
    const pages = document.numPages;
    const texts: string[] = [];
    const lengths: number[] = [];
    for (let n = 1; n <= pages; n++) {
      const page = await document.getPage(n);
      const text = await pageText(page);
      page.cleanup();
      texts.push(text);
      lengths.push(text.length);
      if (joinedLength(lengths) > intakeLimits().gather) break;
    }
    const layer = pdfTextLayer(texts);
    const plan = planPdfOcr(layer.text.length, pages, options.maxOcrPages);
    if (!plan.run) return record(file, "pdf", layer.text, layer.truncated, { pages });

    try {
      const ocr = await ocrDispatcher();
      const ocrTexts: string[] = [];
      let sent = 0;
      for (const [first, last] of plan.batches) {
        const images: OcrImage[] = [];
        for (let n = first; n <= last; n++) {
          const page = await document.getPage(n);
          images.push(await renderPage(page));
          page.cleanup();
        }
        ocrTexts.push(
          await ocr.ocrPages(images, (state) =>
            options.onProgress?.(state ? { asama: "ocr", ...state } : { asama: "okuma" }),
          ),
        );
        sent += images.length;
        if (joinedLength(ocrTexts.map((t) => t.length)) > intakeLimits().gather) break;
      }
      const chosen = choosePdfText(layer, ocrTexts, pages, sent);
      if (!chosen.fromOcr) return record(file, "pdf", layer.text, layer.truncated, { pages });
      return record(file, "pdf", chosen.text, chosen.truncated, {
        pages,
        ocr: true,
        ocrPages: sent,
        ocrCihaz: ocr.sonOcrCihazdaMi(),
      });
    } catch (error) {
      console.warn("[intake] PDF OCR başarısız", error instanceof Error ? error.message : error);
      if (layer.text.trim() === "") throw new IntakeError(HATA.taranmisPdf);
      return record(file, "pdf", layer.text, layer.truncated, { pages });
    }
  } finally {
    void document.destroy();
  }
}
