// The only user of the host's global object. Outside the desktop host the object is absent,
// `isDesktopHost()` is false and nothing here is called.
import type { CallbackId, HostCommand, HostCommandTypes, HostEvent } from "./commands";

export interface HostObject {
  invoke(command: string, args: unknown): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  /** The host's side of the channel: replies, channel messages and events. */
  __receive(message: unknown): void;
}

declare global {
  interface Window {
    __DORAVEK_HOST__?: HostObject;
  }
}

function hostObject(): HostObject | undefined {
  return typeof window === "undefined" ? undefined : window.__DORAVEK_HOST__;
}

export const isDesktopHost = (): boolean => hostObject() !== undefined;

/** Calls a native command; rejects with the host's Turkish error text. */
export async function invoke<C extends HostCommand>(
  command: C,
  ...args: HostCommandTypes[C]["args"] extends Record<string, never> ? [] : [HostCommandTypes[C]["args"]]
): Promise<HostCommandTypes[C]["result"]> {
  const host = hostObject();
  if (!host) throw new Error("Bu işlem yalnızca masaüstü uygulamasında kullanılabilir.");
  try {
    return (await host.invoke(command, args[0] ?? {})) as HostCommandTypes[C]["result"];
  } catch (error) {
    throw new Error(typeof error === "string" ? error : String(error));
  }
}

export function callback<T>(fn: (payload: T) => void): { id: CallbackId; dispose(): void } {
  const host = hostObject();
  if (!host) throw new Error("Bu işlem yalnızca masaüstü uygulamasında kullanılabilir.");
  const id = host.transformCallback(fn as (payload: unknown) => void) as CallbackId;
  return { id, dispose: () => host.unregisterCallback(id) };
}

/** Listens to a host event; resolves to the function that stops listening. */
export async function listenHostEvent<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
  const cb = callback<HostEvent<T>>(handler);
  const eventId = await invoke("listenHostEvent", { event, target: { kind: "Any" }, handler: cb.id });
  return () => {
    cb.dispose();
    void invoke("unlistenHostEvent", { event, eventId }).catch(() => {});
  };
}
