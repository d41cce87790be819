// Small wrappers over the host's commands, for the screens.
import type { DownloadEvent, McpClientStatus, ResourceId, UpdateRecord } from "./commands";
import { callback, invoke, listenHostEvent } from "./host";

export { isDesktopHost } from "./host";
export type { DownloadEvent, McpClientStatus, UpdateRecord, HostCommand } from "./commands";

export const appVersion = (): Promise<string> => invoke("appVersion");

/** Opens a link with the system's handler; the host refuses anything outside its allow pattern. */
export const openExternal = async (url: string): Promise<void> => {
  await invoke("openExternal", { path: url });
};

export const currentDeepLinks = (): Promise<string[] | null> => invoke("currentDeepLinks");

export const onNewDeepLinks = (handler: (urls: string[]) => void): Promise<() => void> =>
  listenHostEvent<string[]>("new-deep-link", (event) => handler(event.payload));

export const restartApp = (): Promise<never> => invoke("yeniden_baslat");

export async function checkForUpdate(): Promise<(UpdateRecord & { available: true }) | null> {
  const record = await invoke("checkForUpdate", {});
  return record ? { ...record, available: true } : null;
}

async function withProgress<T>(
  onEvent: (event: DownloadEvent) => void,
  run: (channel: ReturnType<typeof callback<DownloadEvent>>["id"]) => Promise<T>,
): Promise<T> {
  const channel = callback<DownloadEvent>(onEvent);
  try {
    return await run(channel.id);
  } finally {
    channel.dispose();
  }
}

export const downloadAndInstallUpdate = (rid: ResourceId, onEvent: (event: DownloadEvent) => void): Promise<null> =>
  withProgress(onEvent, (id) => invoke("downloadAndInstallUpdate", { onEvent: id, rid }));

export const downloadUpdate = (rid: ResourceId, onEvent: (event: DownloadEvent) => void): Promise<ResourceId> =>
  withProgress(onEvent, (id) => invoke("downloadUpdate", { onEvent: id, rid }));

export const installUpdate = (updateRid: ResourceId, bytesRid: ResourceId): Promise<null> =>
  invoke("installUpdate", { updateRid, bytesRid });

export const closeHandle = (rid: ResourceId): Promise<null> => invoke("closeHandle", { rid });


/** The assistant programs the host knows, in its fixed order; never fails (unreadable ones report false). */
export const mcpIstemcileri = (): Promise<McpClientStatus[]> => invoke("mcp_istemcileri");

/** Writes the service's entry with `url` into the program's configuration file; rejects with the host's Turkish text. */
export const mcpKur = (id: string, url: string): Promise<null> => invoke("mcp_kur", { id, url });

/** Removes the service's entry from the program's configuration file. */
export const mcpKaldir = (id: string): Promise<null> => invoke("mcp_kaldir", { id });
