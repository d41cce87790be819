// A link to an official page (the Gazette, the legislation portal): the desktop window opens it in
// the system browser rather than in itself.
import type { ReactNode } from "react";
import { openInSystemBrowser } from "../../core/hostAccess";

export function OuterLink({ url, children }: { url: string; children: ReactNode }) {
  return (
    <button type="button" className="link-button" onClick={() => void openInSystemBrowser(url)}>
      {children}
    </button>
  );
}
