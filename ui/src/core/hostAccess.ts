// What the core needs from the desktop host. Outside the host `isDesktopHost()` is false, deep
// links never come, and links open in a new tab instead of the system browser.
import { isDesktopHost, openExternal } from "../bridge";

export { currentDeepLinks, isDesktopHost, onNewDeepLinks } from "../bridge";

export async function openInSystemBrowser(url: string): Promise<void> {
  if (isDesktopHost()) await openExternal(url);
  else window.open(url, "_blank", "noopener");
}
