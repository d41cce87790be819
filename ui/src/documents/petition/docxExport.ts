// The petition as a Word file: the engine writes the package's parts after the petition layout
// model, the ZIP library packs them. Load this module on first use.
import { strToU8, zipSync, type Zippable } from "fflate";
import { docxParts } from "../../engine/petition";
import { boyutSinifi, browserDownload, logWithTelemetry, type ActionLogger, type Downloader } from "../udf/export";

export const DOCX_MIME = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

/** The .docx bytes; `title` becomes the document's title property. */
export function buildDocxBytes(text: string, title: string): Uint8Array {
  const files: Zippable = {};
  for (const [path, xml] of Object.entries(docxParts(text, title))) files[path] = [strToU8(xml), { level: 6 }];
  return zipSync(files);
}

/** Saves the draft as "<name>.docx" (".docx" added when missing), recorded as `export_docx`. */
export function exportDraftAsDocx(text: string, fileName: string, deps: { log?: ActionLogger; download?: Downloader } = {}): string {
  (deps.log ?? logWithTelemetry)("export_docx", { chars: boyutSinifi(text) });
  const name = fileName.toLowerCase().endsWith(".docx") ? fileName : `${fileName}.docx`;
  (deps.download ?? browserDownload)(new Blob([buildDocxBytes(text, name) as BlobPart], { type: DOCX_MIME }), name);
  return name;
}
