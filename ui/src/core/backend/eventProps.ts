// Props of usage events are cleaned before they are sent: small, flat and free of text that
// could carry a document.
export type PropValue = string | number | boolean;
export type EventProps = Record<string, unknown>;

/** At most 12 usable entries in order; texts of 1–64 characters, finite numbers rounded, booleans. */
export function cleanProps(props: EventProps = {}): Record<string, PropValue> {
  const cleaned: Record<string, PropValue> = {};
  let kept = 0;
  for (const [key, value] of Object.entries(props)) {
    if (kept >= 12) break;
    let usable: PropValue | undefined;
    if (typeof value === "string" && value.length >= 1 && value.length <= 64) usable = value;
    else if (typeof value === "number" && Number.isFinite(value)) usable = Math.round(value);
    else if (typeof value === "boolean") usable = value;
    if (usable === undefined) continue;
    cleaned[key] = usable;
    kept++;
  }
  return cleaned;
}
