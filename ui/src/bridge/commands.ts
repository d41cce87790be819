// The host's native commands as a closed list. commands.test.ts checks it against the table the
// real host registers, so a name cannot drift on either side.
export const hostCommands = [
  "appVersion",
  "checkForUpdate",
  "closeHandle",
  "currentDeepLinks",
  "downloadAndInstallUpdate",
  "downloadUpdate",
  "emitHostEvent",
  "installUpdate",
  "listenHostEvent",
  "mcp_istemcileri",
  "mcp_kaldir",
  "mcp_kur",
  "openExternal",
  "unlistenHostEvent",
  "yeniden_baslat",
] as const;

export type HostCommand = (typeof hostCommands)[number];

/** A callback id made by the host object's `transformCallback`. */
export type CallbackId = number & { readonly __brand: "CallbackId" };
/** A handle the host keeps for the page (an update record or downloaded bytes). */
export type ResourceId = number & { readonly __brand: "ResourceId" };

export interface UpdateRecord {
  rid: ResourceId;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

/** Arguments and answer of each command. */
export interface HostCommandTypes {
  appVersion: { args: Record<string, never>; result: string };
  checkForUpdate: { args: { headers?: [string, string][] }; result: UpdateRecord | null };
  closeHandle: { args: { rid: ResourceId }; result: null };
  currentDeepLinks: { args: Record<string, never>; result: string[] | null };
  downloadAndInstallUpdate: { args: { onEvent: CallbackId; rid: ResourceId }; result: null };
  downloadUpdate: { args: { onEvent: CallbackId; rid: ResourceId }; result: ResourceId };
  emitHostEvent: { args: { event: string; payload?: unknown }; result: null };
  installUpdate: { args: { updateRid: ResourceId; bytesRid: ResourceId }; result: null };
  listenHostEvent: { args: { event: string; target: { kind: "Any" }; handler: CallbackId }; result: number };
  mcp_istemcileri: { args: Record<string, unknown>; result: unknown };
  mcp_kaldir: { args: Record<string, unknown>; result: unknown };
  mcp_kur: { args: Record<string, unknown>; result: unknown };
  openExternal: { args: { path: string; with?: string }; result: null };
  unlistenHostEvent: { args: { event: string; eventId: number }; result: null };
  yeniden_baslat: { args: Record<string, never>; result: never };
}
