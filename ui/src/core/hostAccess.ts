// What the core needs from the desktop host, in one place. Outside the host every call is a
// no-op and `isDesktopHost()` is false, so the same interface runs in an ordinary browser.
export const isDesktopHost = (): boolean => false;

export async function openInSystemBrowser(url: string): Promise<void> {
  window.open(url, "_blank", "noopener");
}

export async function currentDeepLinks(): Promise<string[] | null> {
  return null;
}

export async function onNewDeepLinks(_handler: (urls: string[]) => void): Promise<() => void> {
  return () => {};
}
