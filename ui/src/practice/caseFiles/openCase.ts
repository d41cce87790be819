// "doravek:dosya-ac" may arrive before the case-files screen has loaded: the frame keeps the
// requested case here and the screen takes it when it mounts.
let requested: string | null = null;

export function requestCaseOpen(id: unknown): void {
  if (typeof id === "string" && id) requested = id;
}

export function takeRequestedCase(): string | null {
  const id = requested;
  requested = null;
  return id;
}
