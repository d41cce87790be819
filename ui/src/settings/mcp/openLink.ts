// Opening an assistant's link: inside the desktop host through the system, in a browser web links
// in a new tab without access back to this page, other schemes (cursor://, vscode:) by navigating.
import { isDesktopHost, openExternal } from "../../bridge";

export async function openAssistantLink(link: string): Promise<void> {
  if (isDesktopHost()) {
    await openExternal(link);
    return;
  }
  if (/^https?:\/\//i.test(link)) window.open(link, "_blank", "noopener,noreferrer");
  else window.location.href = link;
}

export async function copyText(text: string): Promise<void> {
  if (!navigator.clipboard) throw new Error("Pano kullanılamıyor.");
  await navigator.clipboard.writeText(text);
}
