// Printing a draft (on paper or to PDF through the system dialog): the same HTML a UDF file is shown
// with, in an invisible frame whose print style sets the A4 page, the margins and the page footer.
import { buildUdfContentXml, renderUdfXml } from "../../engine/udf";
import { boyutSinifi, logWithTelemetry, type ActionLogger } from "../udf/export";

export const YAZDIRMA_HATASI = "Yazdırma penceresi açılamadı.";

const escapeTitle = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/** The document written into the print frame. */
export function printDocument(text: string, title: string): string {
  const body = renderUdfXml(buildUdfContentXml(text));
  return `<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>${escapeTitle(title)}</title><style>
@page { size: A4; margin: 70.875pt;
  @bottom-center { content: "Sayfa " counter(page) " / " counter(pages); font: 10pt "Times New Roman", serif; } }
html, body { margin: 0; background: #fff; }
.udf-page { padding: 0 !important; box-shadow: none !important; width: auto !important; max-width: none !important; min-height: 0 !important; margin: 0 !important; }
</style></head><body>${body}</body></html>`;
}

/** Opens the print dialog for the draft; rejects with "Yazdırma penceresi açılamadı." when no frame can be made. */
export async function dilekceyiYazdir(text: string, title: string, log: ActionLogger = logWithTelemetry): Promise<void> {
  log("export_pdf", { chars: boyutSinifi(text) });
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.tabIndex = -1;
  Object.assign(frame.style, { position: "fixed", right: "0", bottom: "0", width: "0", height: "0", border: "0", opacity: "0", pointerEvents: "none" });
  document.body.appendChild(frame);
  const doc = frame.contentDocument;
  const win = frame.contentWindow;
  if (!doc || !win) {
    frame.remove();
    throw new Error(YAZDIRMA_HATASI);
  }
  const loaded = new Promise<void>((resolve) => {
    frame.addEventListener("load", () => resolve(), { once: true });
    setTimeout(resolve, 1000);
  });
  doc.open();
  doc.write(printDocument(text, title));
  doc.close();
  await loaded;
  const remove = () => frame.remove();
  win.addEventListener("afterprint", () => setTimeout(remove, 500), { once: true });
  setTimeout(remove, 120_000);
  win.focus();
  win.print();
}
