// Case files on the backend: the case rows, their documents (text through intake, the source file
// in the `case-docs` bucket), the activity log and timeline, and the AI-use log. Row access is the
// backend's; this module only asks.
import { backend } from "../../core/backend/client";
import { logClientEvent } from "../../core/backend/telemetry";
import { emitWindowEvent } from "../../core/windowEvents";
import { CASE_DOC_LIMIT, activityLine, extensionOf, mimeForFile, safeName, type AiLogEntry } from "./caseFileRules";

const BUCKET = "case-docs";

export interface CaseFileRow {
  id: string;
  name: string;
  client_name: string | null;
  opposing_party: string | null;
  file_no: string | null;
  court: string | null;
  subject: string | null;
  description: string | null;
  status: "active" | "archived" | "closed";
  visibility: "private" | "org";
  sensitive: boolean;
  user_id: string;
  created_at: string;
  updated_at: string;
  uyap_dosya_id: string | null;
}
export type CaseFileListRow = Pick<CaseFileRow, "id" | "name" | "client_name" | "subject" | "status" | "updated_at" | "user_id" | "visibility">;

export interface CaseDocumentRow {
  id: string;
  case_file_id: string;
  name: string;
  mime: string | null;
  size_bytes: number | null;
  pages: number | null;
  truncated: boolean;
  ocr_pages: number | null;
  created_at: string;
  storage_path: string | null;
  user_id: string;
  kaynak: string | null;
  extracted_text?: string | null;
}

export type CaseFields = Pick<CaseFileRow, "name" | "client_name" | "opposing_party" | "file_no" | "court" | "subject" | "description">;

function fail(error: { message: string } | null): void {
  if (error) throw new Error(error.message);
}

/** Trimmed; empty input stored as null. */
export function cleanFields(fields: Partial<CaseFields>): Partial<CaseFields> {
  const out: Record<string, string | null> = {};
  for (const [key, value] of Object.entries(fields)) {
    const trimmed = (value ?? "").trim();
    out[key] = key === "name" ? trimmed : trimmed || null;
  }
  return out as Partial<CaseFields>;
}

export async function listCaseFiles({ includeArchived = false, limit = 100 } = {}): Promise<CaseFileListRow[]> {
  let query = backend.from("case_files").select("id, name, client_name, subject, status, updated_at, user_id, visibility").is("deleted_at", null);
  if (!includeArchived) query = query.eq("status", "active");
  const { data, error } = await query.order("updated_at", { ascending: false }).limit(limit);
  fail(error);
  return (data ?? []) as CaseFileListRow[];
}

export async function countCaseFiles(): Promise<number> {
  const { count, error } = await backend.from("case_files").select("id", { count: "exact", head: true }).is("deleted_at", null).eq("status", "active");
  fail(error);
  return Math.min(count ?? 0, 200);
}

export async function getCaseFile(id: string): Promise<CaseFileRow | null> {
  const { data, error } = await backend.from("case_files").select("*").eq("id", id).is("deleted_at", null).maybeSingle();
  fail(error);
  return (data as CaseFileRow | null) ?? null;
}

export async function createCaseFile(fields: CaseFields): Promise<CaseFileRow> {
  const clean = cleanFields(fields);
  if (!clean.name) throw new Error("Dosya adı gerekli.");
  const { data, error } = await backend.from("case_files").insert(clean).select("*").single();
  if (error) {
    console.warn("[caseFiles] dosya oluşturulamadı:", error.message);
    throw new Error("Dosya oluşturulamadı. Tekrar deneyin.");
  }
  void logClientEvent("case_file_create", { client: Boolean(clean.client_name), court: Boolean(clean.court) });
  emitWindowEvent("doravek:dosyalar-degisti");
  return data as CaseFileRow;
}

export async function updateCaseFile(id: string, patch: Partial<CaseFileRow>): Promise<void> {
  const { error } = await backend.from("case_files").update(patch).eq("id", id);
  fail(error);
  if ("status" in patch || "deleted_at" in patch) emitWindowEvent("doravek:dosyalar-degisti");
}
export const setVisibility = (id: string, visibility: CaseFileRow["visibility"]) => updateCaseFile(id, { visibility });
export const archiveCaseFile = (id: string) => updateCaseFile(id, { status: "archived" });
export const unarchiveCaseFile = (id: string) => updateCaseFile(id, { status: "active" });
export const deleteCaseFile = (id: string) => updateCaseFile(id, { deleted_at: new Date().toISOString() } as Partial<CaseFileRow>);

const documentColumns = "id, case_file_id, name, mime, size_bytes, pages, truncated, ocr_pages, created_at, storage_path, user_id, kaynak";

export async function listDocuments(caseId: string): Promise<CaseDocumentRow[]> {
  const { data, error } = await backend.from("case_documents").select(documentColumns).eq("case_file_id", caseId).order("created_at", { ascending: false });
  fail(error);
  return (data ?? []) as CaseDocumentRow[];
}

export async function getDocument(id: string): Promise<CaseDocumentRow | null> {
  const { data, error } = await backend.from("case_documents").select("*").eq("id", id).maybeSingle();
  fail(error);
  return data as CaseDocumentRow | null;
}

/** Fire and forget: the log never blocks or fails what it records. */
export function logCaseActivity(caseId: string, action: string, target: string | null = null): void {
  void Promise.resolve(backend.rpc("case_file_log", { p_case_file: caseId, p_action: action, p_target: target }))
    .then(({ error }) => error && console.warn("[caseFiles] etkinlik yazılamadı:", error.message))
    .catch(() => undefined);
}

async function currentUserId(): Promise<string> {
  const { data } = await backend.auth.getSession();
  const id = data.session?.user.id;
  if (!id) throw new Error("Oturum bulunamadı. Lütfen yeniden giriş yapın.");
  return id;
}

const sizeBand = (size: number) => (size > 5_000_000 ? "buyuk" : size > 500_000 ? "orta" : "kucuk");

/** Reads the text through intake, stores the row, then the source file; keeps whichever succeeded. */
export async function uploadDocument(caseId: string, file: File, kaynak?: string): Promise<CaseDocumentRow> {
  if (file.size > CASE_DOC_LIMIT) throw new Error(`${file.name}: dosya 25 MB sınırını aşıyor.`);
  const intake = await import("../../documents/intake/documentIntake");
  let text = { text: "", truncated: false, pages: undefined as number | undefined, ocrPages: undefined as number | undefined };
  try {
    const read = await intake.extractFile(file, { allowUnsupported: true, maxSize: CASE_DOC_LIMIT });
    text = { text: read.text, truncated: read.truncated, pages: read.pages, ocrPages: read.ocrPages };
  } catch {
    console.warn("[caseFiles] metin çıkarılamadı, dosya yine de arşivleniyor");
  }
  const mime = mimeForFile(file.name, file.type);
  const { data: row, error } = await backend
    .from("case_documents")
    .insert({
      case_file_id: caseId,
      name: file.name.slice(0, 300),
      mime,
      size_bytes: file.size,
      pages: text.pages ?? null,
      extracted_text: text.text,
      truncated: text.truncated,
      ocr_pages: text.ocrPages ?? null,
      kaynak: kaynak ?? null,
    })
    .select(documentColumns)
    .single();
  if (error || !row) {
    console.warn("[caseFiles] belge satırı yazılamadı:", error?.message);
    throw new Error("Belge yüklenemedi. Tekrar deneyin.");
  }
  let stored: string | null = null;
  try {
    const path = `${await currentUserId()}/${row.id}/${safeName(file.name)}`;
    // A multipart upload ignores `contentType`: the part's own type is what the server keeps.
    const body = file.type ? file : new Blob([await file.arrayBuffer()], { type: mime });
    const { error: uploadError } = await backend.storage.from(BUCKET).upload(path, body, { upsert: true, contentType: mime });
    if (uploadError) throw uploadError;
    const { error: pathError } = await backend.from("case_documents").update({ storage_path: path }).eq("id", row.id);
    if (pathError) throw pathError;
    stored = path;
  } catch (failure) {
    console.warn("[caseFiles] orijinal dosya storage yüklemesi başarısız", failure instanceof Error ? failure.message : failure);
  }
  if (!stored && !text.text.trim()) {
    await backend.from("case_documents").delete().eq("id", row.id);
    throw new Error(`${file.name}: metin çıkarılamadı ve orijinal dosya yüklenemedi. Tekrar deneyin.`);
  }
  void logClientEvent("doc_upload", { ext: extensionOf(file.name).slice(0, 8), text: Boolean(text.text.trim()), size: sizeBand(file.size) });
  logCaseActivity(caseId, "doc_upload", file.name);
  return { ...(row as CaseDocumentRow), storage_path: stored };
}

export async function addNote(caseId: string, title: string, text: string): Promise<void> {
  const name = title.trim().slice(0, 200) || "Not";
  const { error } = await backend.from("case_documents").insert({ case_file_id: caseId, name, mime: "text/plain", pages: null, extracted_text: text });
  fail(error);
  logCaseActivity(caseId, "note_add", name);
}

export async function deleteDocument(doc: CaseDocumentRow): Promise<void> {
  if (doc.storage_path) {
    const { error } = await backend.storage.from(BUCKET).remove([doc.storage_path]);
    if (error) console.warn("[caseFiles] orijinal dosya silinemedi:", error.message);
  }
  const { error } = await backend.from("case_documents").delete().eq("id", doc.id);
  fail(error);
  logCaseActivity(doc.case_file_id, "doc_delete", doc.name);
}

/** A signed address valid for 600 seconds, downloading under the document's own name; none without a stored source. */
export async function documentDownloadUrl(doc: CaseDocumentRow): Promise<string | null> {
  if (!doc.storage_path) return null;
  const { data, error } = await backend.storage.from(BUCKET).createSignedUrl(doc.storage_path, 600, { download: doc.name });
  fail(error);
  return data?.signedUrl ?? null;
}

export interface TimelineItem {
  at: string;
  title: string;
  subtitle: string;
}

const sharingActions = new Set(["share", "accept", "decline", "revoke", "leave", "update"]);

/** The case's events newest first: created, documents, linked conversations and the activity log. */
export async function caseTimeline(caseId: string, { shared }: { shared: boolean }): Promise<TimelineItem[]> {
  const [caseRow, docs, chats, activity] = await Promise.all([
    getCaseFile(caseId),
    listDocuments(caseId),
    backend.from("chats").select("id, title, mode, created_at").eq("case_file_id", caseId).is("deleted_at", null).not("mode", "in", "(dilekce,karsilastir)"),
    backend.rpc("case_file_activity_list", { p_case_file: caseId, p_limit: 200 }),
  ]);
  const items: TimelineItem[] = [];
  if (caseRow) items.push({ at: caseRow.created_at, title: "Dosya oluşturuldu", subtitle: caseRow.name });
  for (const d of docs) items.push({ at: d.created_at, title: d.name, subtitle: d.pages ? `${d.pages} sayfa` : "Belge" });
  const chatSubtitle: Record<string, string> = { sozlesme: "Sözleşme analizi", karar: "Karar araması", mevzuat: "Mevzuat taraması" };
  for (const c of (chats.data ?? []) as { title: string | null; mode: string; created_at: string }[])
    items.push({ at: c.created_at, title: c.title || (c.mode === "sozlesme" ? "Sözleşme" : "Sohbet"), subtitle: chatSubtitle[c.mode] ?? "Sohbet" });
  for (const e of (activity.data ?? []) as { action: string; target: string | null; email: string | null; is_me: boolean; created_at: string }[]) {
    if (["doc_upload", "note_add", "content_add"].includes(e.action)) continue;
    if (!shared && !(e.action === "doc_delete" || e.action === "content_remove" || sharingActions.has(e.action))) continue;
    const line = activityLine(e);
    items.push({ at: e.created_at, title: line.target ? `${line.title}: ${line.target}` : line.title, subtitle: line.subtitle });
  }
  return items.sort((a, b) => b.at.localeCompare(a.at));
}

export async function listCaseAiLog(caseId: string): Promise<AiLogEntry[]> {
  const { data, error } = await backend.from("case_ai_log").select("*").eq("case_file_id", caseId).order("created_at", { ascending: false }).limit(500);
  fail(error);
  return (data ?? []) as AiLogEntry[];
}

export async function setCaseAiVerification(logId: string, verified: boolean, note: string | null): Promise<void> {
  const { error } = await backend.rpc("set_case_ai_verification", { p_log: logId, p_verified: verified, p_note: note });
  fail(error);
}

export async function myOfficeName(): Promise<string | null> {
  const { data } = await backend.from("offices").select("name").limit(1);
  return (data?.[0] as { name: string } | undefined)?.name ?? null;
}
