// A UYAP package (or any ZIP) imported into a case: only the entries taken are inflated, and each
// stops at 25 MB whatever its header declares, so a small archive cannot unfold into gigabytes.
import { Unzip, UnzipInflate, type UnzipFile } from "fflate";
import { CASE_DOC_LIMIT } from "./caseFileRules";

export const ZIP_ENTRY_LIMIT = 40;
const nestedArchive = /\.(zip|eyp|rar|7z|tar|gz)$/i;

export interface ZipPlanEntry {
  name: string;
  reason?: string;
}

/** Which entries are taken and why the others are skipped; folders and hidden or __MACOSX paths are not entries. */
export function planZip(names: readonly string[], declaredSizes: readonly number[]): ZipPlanEntry[] {
  const plan: ZipPlanEntry[] = [];
  let taken = 0;
  names.forEach((name, i) => {
    if (name.endsWith("/")) return;
    if (name.split("/").some((segment) => segment.startsWith(".") || segment.startsWith("__MACOSX"))) return;
    if (nestedArchive.test(name)) plan.push({ name, reason: "iç içe arşiv desteklenmiyor" });
    else if (declaredSizes[i] > CASE_DOC_LIMIT) plan.push({ name, reason: "25 MB üstü" });
    else if (taken >= ZIP_ENTRY_LIMIT) plan.push({ name, reason: `dosya sayısı sınırı (${ZIP_ENTRY_LIMIT})` });
    else {
      taken += 1;
      plan.push({ name });
    }
  });
  return plan;
}

export interface ZipEntryFile {
  name: string;
  bytes?: Uint8Array;
  reason?: string;
}

export function readZip(bytes: Uint8Array): ZipEntryFile[] {
  const found: UnzipFile[] = [];
  const scan = new Unzip((file) => found.push(file));
  scan.register(UnzipInflate);
  try {
    scan.push(bytes, true);
  } catch {
    throw new Error("ZIP açılamadı (bozuk arşiv olabilir).");
  }
  const plan = planZip(found.map((f) => f.name), found.map((f) => f.originalSize ?? 0));
  if (!plan.length) throw new Error("ZIP içinde dosya bulunamadı.");
  const byName = new Map(found.map((f) => [f.name, f]));
  const out: ZipEntryFile[] = [];
  for (const entry of plan) {
    if (entry.reason) {
      out.push(entry);
      continue;
    }
    out.push(inflateEntry(byName.get(entry.name)!, bytes));
  }
  return out;
}

function inflateEntry(entry: UnzipFile, archive: Uint8Array): ZipEntryFile {
  const chunks: Uint8Array[] = [];
  let size = 0;
  let over = false;
  let failed = false;
  const reader = new Unzip((file) => {
    if (file.name !== entry.name) return;
    file.ondata = (error, chunk) => {
      if (error) failed = true;
      if (over || failed) return;
      size += chunk.length;
      if (size > CASE_DOC_LIMIT) {
        over = true;
        file.terminate();
        return;
      }
      chunks.push(chunk);
    };
    file.start();
  });
  reader.register(UnzipInflate);
  try {
    reader.push(archive, true);
  } catch {
    failed = true;
  }
  if (over) return { name: entry.name, reason: "25 MB üstü" };
  if (failed) return { name: entry.name, reason: "yükleme hatası" };
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    bytes.set(c, at);
    at += c.length;
  }
  return { name: entry.name, bytes };
}
