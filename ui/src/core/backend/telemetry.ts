// Usage events. Every failure is swallowed: telemetry never disturbs the lawyer's work.
import { backend } from "./client";
import { cleanProps, type EventProps } from "./eventProps";

export type { EventProps } from "./eventProps";

const lastLogged = new Map<string, number>();

export interface LogOptions {
  dedupeKey?: string;
  windowMs?: number;
}

export async function logClientEvent(event: string, props: EventProps = {}, options: LogOptions = {}): Promise<void> {
  try {
    const now = Date.now();
    if (options.dedupeKey) {
      const last = lastLogged.get(options.dedupeKey);
      if (last !== undefined && now - last < (options.windowMs ?? 60_000)) return;
    }
    if (typeof navigator !== "undefined" && navigator.onLine === false) return;
    if (options.dedupeKey) lastLogged.set(options.dedupeKey, now);
    const cleaned = cleanProps(props);
    const { data } = await backend.auth.getSession();
    const user = data.session?.user;
    if (!user || user.is_anonymous || !user.email) return;
    await backend.from("client_events").insert({ event, props: cleaned });
  } catch {
    /* swallowed */
  }
}

export function logAction(name: string, props: EventProps = {}): Promise<void> {
  return logClientEvent("action", { name, ...props });
}
