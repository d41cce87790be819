// Where a visitor came from (referrer and campaign parameters), kept for 30 days.
import { local, readJson, session } from "../../data/storage";

export interface ArrivalSource {
  ref_host?: string;
  utm_source?: string;
  utm_medium?: string;
  utm_campaign?: string;
  src?: string;
  t: number;
}

export const arrivalKey = "doravek.kaynak";
const maxAgeMs = 30 * 24 * 60 * 60_000;

/** Trim, Turkish lower case, Turkish letters to ASCII, spaces to "-", only [a-z0-9._-], 40 chars. */
export function normaliseSource(value: string | null | undefined): string | undefined {
  if (!value) return undefined;
  const normalised = value
    .trim()
    .toLocaleLowerCase("tr")
    .replace(/[çğıöşü]/g, (c) => ({ ç: "c", ğ: "g", ı: "i", ö: "o", ş: "s", ü: "u" })[c]!)
    .replace(/\s+/g, "-")
    .replace(/[^a-z0-9._-]/g, "")
    .slice(0, 40);
  return normalised || undefined;
}

export function readArrival(now = Date.now()): ArrivalSource | undefined {
  const stored = readJson<ArrivalSource>("local", arrivalKey);
  if (!stored || typeof stored.t !== "number" || now - stored.t > maxAgeMs) return undefined;
  return stored;
}

/** Records this visit's source; returns the campaign parameters when the visit carries a source. */
export function recordArrival(location: Location, referrer: string, now = Date.now()) {
  const query = new URLSearchParams(location.search);
  const utmSource = query.get("utm_source") ?? undefined;
  let refHost: string | undefined;
  try {
    const host = referrer ? new URL(referrer).hostname.replace(/^www\./, "") : "";
    if (host && host !== location.hostname) refHost = host;
  } catch {
    /* unreadable referrer */
  }
  const stored = readArrival(now);
  if (utmSource || (refHost && !stored)) {
    const record: ArrivalSource = {
      ref_host: refHost,
      utm_source: utmSource,
      utm_medium: query.get("utm_medium") ?? undefined,
      utm_campaign: query.get("utm_campaign") ?? undefined,
      src: query.get("src") ?? stored?.src,
      t: now,
    };
    local.set(arrivalKey, JSON.stringify(record));
  }
  return utmSource
    ? { source: utmSource, medium: query.get("utm_medium") ?? "", campaign: query.get("utm_campaign") ?? "" }
    : undefined;
}

export function arrivalReportedKey(source: string, medium: string): string {
  return `doravek.reklam.${normaliseSource(source) ?? ""}.${normaliseSource(medium) ?? ""}`;
}

export const alreadyReported = (source: string, medium: string) => session.get(arrivalReportedKey(source, medium)) === "1";
