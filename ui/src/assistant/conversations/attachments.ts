// The attachments of a conversation: kept in memory, on the device (IndexedDB, 7 days) and in the
// backend (`sohbet_ekleri`), so that reopening a conversation finds its documents again.
import { backend } from "../../core/backend/client";
import { onUserSignOut } from "../../core/session/signOut";
import { deviceStore } from "../../data/deviceStore";

export interface AttachmentRecord {
  name: string;
  size: number;
  kind: string;
  text: string;
  pages?: number;
  truncated?: boolean;
  ocr?: boolean;
  ocrPages?: number;
  ocrCihaz?: boolean;
  uploadedAt?: number;
  gonderildi?: boolean;
}

const fields: (keyof AttachmentRecord)[] = ["name", "size", "kind", "text", "pages", "truncated", "ocr", "ocrPages", "ocrCihaz", "uploadedAt", "gonderildi"];
const databaseName = "doravek-sohbet-ekleri";
const storeName = "ekler";
export const deviceLifetimeMs = 7 * 24 * 60 * 60 * 1000;

const memory = new Map<string, AttachmentRecord[]>();

const only = (files: AttachmentRecord[]) =>
  files.map((file) => Object.fromEntries(fields.filter((key) => file[key] !== undefined).map((key) => [key, file[key]])) as unknown as AttachmentRecord);

const device = deviceStore(databaseName, storeName, "chatId");
const onDevice = device.run;

interface DeviceRecord {
  chatId: string;
  files: AttachmentRecord[];
  t: number;
}

async function readDevice(chatId: string, now: number): Promise<AttachmentRecord[] | null> {
  const record = await onDevice<DeviceRecord | undefined>("readonly", (store) => store.get(chatId));
  if (!record) return null;
  if (now - record.t > deviceLifetimeMs) {
    await onDevice("readwrite", (store) => store.delete(chatId));
    return null;
  }
  return record.files?.length ? record.files : null;
}

const writeDevice = (chatId: string, files: AttachmentRecord[], now = Date.now()) =>
  onDevice("readwrite", (store) => store.put({ chatId, files, t: now } satisfies DeviceRecord));

export async function ekleriKaydet(chatId: string, files: AttachmentRecord[]): Promise<void> {
  if (!files.length) {
    memory.delete(chatId);
    await Promise.all([
      onDevice("readwrite", (store) => store.delete(chatId)),
      backend
        .from("sohbet_ekleri")
        .delete()
        .eq("chat_id", chatId)
        .then(({ error }) => error && console.warn("[ekler] sunucudan silinemedi", error.message)),
    ]);
    return;
  }
  const kept = only(files);
  memory.set(chatId, kept);
  await Promise.all([
    writeDevice(chatId, kept),
    backend
      .from("sohbet_ekleri")
      .upsert({ chat_id: chatId, files: kept, updated_at: new Date().toISOString() }, { onConflict: "chat_id" })
      .then(({ error }) => error && console.warn("[ekler] sunucuya yazılamadı", error.message)),
  ]);
}

export async function ekleriGetir(chatId: string, now = Date.now()): Promise<AttachmentRecord[] | null> {
  const held = memory.get(chatId);
  if (held?.length) return held;
  const device = await readDevice(chatId, now);
  if (device) {
    memory.set(chatId, device);
    return device;
  }
  const { data } = await backend.from("sohbet_ekleri").select("files").eq("chat_id", chatId).maybeSingle();
  const files = (data?.files as AttachmentRecord[] | undefined) ?? [];
  if (!files.length) return null;
  memory.set(chatId, files);
  await writeDevice(chatId, files, now);
  return files;
}

/** At sign-out: this device forgets every attachment; the backend rows stay. */
export async function tumEkleriSil(): Promise<void> {
  memory.clear();
  await onDevice("readwrite", (store) => store.clear());
}

onUserSignOut(tumEkleriSil);

/** Test hook: forget the memory copy so the next read goes to the device or the backend. */
export const forgetMemoryCopy = (chatId: string) => memory.delete(chatId);
