// Every read or write of local and session storage goes through here. Storage can fail (private
// modes, quotas, a disabled store): a failed read counts as absent, a failed write is skipped.
type StoreName = "local" | "session";

function store(name: StoreName): Storage | undefined {
  try {
    return name === "local" ? globalThis.localStorage : globalThis.sessionStorage;
  } catch {
    return undefined;
  }
}

export function readItem(name: StoreName, key: string): string | null {
  try {
    return store(name)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeItem(name: StoreName, key: string, value: string): void {
  try {
    store(name)?.setItem(key, value);
  } catch {
    /* storage unavailable: the default applies next time */
  }
}

export function removeItem(name: StoreName, key: string): void {
  try {
    store(name)?.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

export const local = {
  get: (key: string) => readItem("local", key),
  set: (key: string, value: string) => writeItem("local", key, value),
  remove: (key: string) => removeItem("local", key),
};

export const session = {
  get: (key: string) => readItem("session", key),
  set: (key: string, value: string) => writeItem("session", key, value),
  remove: (key: string) => removeItem("session", key),
};

export function readJson<T>(name: StoreName, key: string): T | undefined {
  const text = readItem(name, key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as T;
  } catch {
    return undefined;
  }
}
