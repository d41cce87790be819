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

/** One assistant program on this computer, as the connector configurator reports it. */
export interface McpClientStatus {
  id: string;
  ad: string;
  /** Its folder exists: the program seems installed. */
  bulundu: boolean;
  /** Its configuration file holds the service's entry. */
  kurulu: boolean;
  /** The configuration file's path. */
  yol: string;
  not: string | null;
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
  mcp_istemcileri: { args: Record<string, never>; result: McpClientStatus[] };
  mcp_kaldir: { args: { id: string }; result: null };
  mcp_kur: { args: { id: string; url: string }; result: null };
  openExternal: { args: { path: string; with?: string }; result: null };
  unlistenHostEvent: { args: { event: string; eventId: number }; result: null };
  yeniden_baslat: { args: Record<string, never>; result: never };
}
