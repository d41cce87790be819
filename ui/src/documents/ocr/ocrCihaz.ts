// On-device recognition with Tesseract's Turkish model. The engine's worker script, its compiled
// core and the model all come from the local UI server: page images and the engine itself never
// touch the network, and the page's security policy admits scripts from our own origin only.
import { createWorker, OEM, type Worker } from "tesseract.js";
import workerUrl from "/node_modules/tesseract.js/dist/worker.min.js?url";
import coreUrl from "/node_modules/tesseract.js-core/tesseract-core-lstm.wasm.js?url";
import coreSimdUrl from "/node_modules/tesseract.js-core/tesseract-core-simd-lstm.wasm.js?url";
import { loadEngine } from "../../engine";
import { yuzdeOnar } from "../../engine/office";
import type { OcrImage } from "./index";

/** Where the UI server serves the gzip-compressed "tur" model. */
export const MODEL_YOLU = "/tessdata";

// The smallest module using a 128-bit SIMD instruction: browsers without SIMD get the plain core.
const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

function simdVar(): boolean {
  try {
    return WebAssembly.validate(simdProbe);
  } catch {
    return false;
  }
}

let shared: Promise<Worker> | undefined;

// The engine settles its creation only on success: when the model or the core fails to load, its
// promise stays pending and the error reaches only the error handler. The handler settles it here,
// so a failed creation fails the call instead of hanging the document.
function createRecogniser(): Promise<Worker> {
  return new Promise<Worker>((resolve, reject) => {
    createWorker("tur", OEM.LSTM_ONLY, {
      workerPath: workerUrl,
      corePath: simdVar() ? coreSimdUrl : coreUrl,
      langPath: MODEL_YOLU,
      gzip: true,
      // The policy does not admit blob: scripts; the worker script is loaded from our origin as is.
      workerBlobURL: false,
      errorHandler: (error: unknown) => reject(error instanceof Error ? error : new Error(String(error))),
    }).then(resolve, reject);
  });
}

/** The one recognition worker of this run; concurrent first callers wait for the same creation. */
function recogniser(): Promise<Worker> {
  shared ??= createRecogniser().catch((error: unknown) => {
    // Forgotten, so that the next document tries again instead of inheriting this failure.
    shared = undefined;
    throw error;
  });
  return shared;
}

/** Recognises the images in order; `progress(i, n)` before image i (1-based). */
export async function cihazdaOcr(images: OcrImage[], progress?: (sayfa: number, toplam: number) => void): Promise<string> {
  const worker = await recogniser();
  const texts: string[] = [];
  for (let i = 0; i < images.length; i++) {
    progress?.(i + 1, images.length);
    const image = images[i];
    const { data } = await worker.recognize(`data:${image.mime};base64,${image.data}`);
    texts.push((data.text ?? "").trim());
  }
  await loadEngine();
  return yuzdeOnar(texts.filter((text) => text !== "").join("\n\n"));
}
