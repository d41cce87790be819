// Saving a petition as a UDF file.
import { dilekceDosyaAdiOn } from "../../engine/udf";
import { istanbulToday } from "../../core/istanbulDay";
import { buildUdfBytes } from "./container";

/** Records a usage action; the application's logger by default, loaded when first used. */
export type ActionLogger = (name: string, props: Record<string, string>) => void;

/** Records an export in the usage log, loading the telemetry module only then. */
export const logWithTelemetry: ActionLogger = (name, props) => {
  void import("../../core/backend/telemetry").then((t) => t.logAction(name, props)).catch(() => undefined);
};

/** The size class recorded with exports. */
export function boyutSinifi(text: string): "uzun" | "orta" | "kisa" {
  return text.length > 20_000 ? "uzun" : text.length > 5_000 ? "orta" : "kisa";
}

/** The UDF file of a petition, recorded as the action `export_udf`. */
export function buildUdfBlob(text: string, log: ActionLogger = logWithTelemetry): Blob {
  log("export_udf", { chars: boyutSinifi(text) });
  return new Blob([buildUdfBytes(text) as BlobPart], { type: "application/octet-stream" });
}

/** Offers a file as a download; the link is released after one second. */
export type Downloader = (blob: Blob, fileName: string) => void;

export const browserDownload: Downloader = (blob, fileName) => {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
};

/** Saves the petition as "<name>.udf" (".udf" added when the name lacks it). */
export function exportDraftAsUdf(
  text: string,
  fileName: string,
  deps: { log?: ActionLogger; download?: Downloader } = {},
): string {
  const name = fileName.toLowerCase().endsWith(".udf") ? fileName : `${fileName}.udf`;
  (deps.download ?? browserDownload)(buildUdfBlob(text, deps.log), name);
  return name;
}

/** File name for a petition sent to UYAP: title, case number, today's Istanbul date, ".udf". */
export function dilekceDosyaAdi(text: string, caseNumber?: string | null, today: Date = new Date()): string {
  return dilekceDosyaAdiOn(text, caseNumber, istanbulToday(today));
}
