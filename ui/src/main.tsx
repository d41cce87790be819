// Boot: the steps that must happen before the first render, in their order.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { local } from "./data/storage";
import { loadEngine } from "./engine";
import { loadLegalData } from "./practice/legalData/store";
import { authStorageKey } from "./core/config";
import { backend } from "./core/backend/client";
import { reportArrivalAtBoot } from "./core/session/appStart";
import { takeSessionHandover } from "./core/session/handover";
import { startDeepLinkHandling } from "./core/session/deepLinks";
import { isDesktopHost, openInSystemBrowser } from "./core/hostAccess";
import { signOutMarkerActive } from "./core/session/signOut";
import { captchaToken } from "./core/session/captcha";
import { keys } from "./core/shell/views";

const root = createRoot(document.getElementById("root")!);

async function openAnonymousSession(failureLog: string) {
  try {
    const { error } = await backend.auth.signInAnonymously({ options: { captchaToken: await captchaToken("anon") } });
    if (error) console.warn(failureLog, error.message);
  } catch (error) {
    console.warn(failureLog, error);
  }
}

// Inside the host, links to other sites open in the system browser instead of the window.
function captureExternalLinks() {
  document.addEventListener(
    "click",
    (event) => {
      if (event.defaultPrevented || event.button !== 0) return;
      const anchor = (event.target as Element | null)?.closest?.("a[href]") as HTMLAnchorElement | null;
      if (!anchor) return;
      const url = new URL(anchor.href, window.location.href);
      if (!/^https?:$/.test(url.protocol) || url.origin === window.location.origin) return;
      event.preventDefault();
      void openInSystemBrowser(url.href);
    },
    true,
  );
}

// A file dropped where no screen takes it would make the web view open that file in place of the
// application, losing whatever was on screen; a screen that takes files handles the drop itself.
function refuseStrayFileDrops() {
  const refuse = (event: DragEvent) => {
    if (!event.dataTransfer?.types.includes("Files")) return;
    if (event.target instanceof HTMLInputElement && event.target.type === "file") return;
    event.preventDefault();
  };
  window.addEventListener("dragover", refuse);
  window.addEventListener("drop", refuse);
}

async function boot() {
  if (/\/yukle\/?$/.test(window.location.pathname)) {
    const { UploadPage } = await import("./documents/upload/UploadPage");
    root.render(<UploadPage />);
    return;
  }
  const query = new URLSearchParams(window.location.search);
  const invitation = query.get("davet");
  if (invitation) {
    local.set(keys.officeInvitation, invitation);
    query.delete("davet");
    const rest = query.toString();
    window.history.replaceState(window.history.state, "", window.location.pathname + (rest ? `?${rest}` : "") + window.location.hash);
  }
  refuseStrayFileDrops();
  if (query.has("utm_source")) void reportArrivalAtBoot();
  await takeSessionHandover();
  if (!isDesktopHost()) {
    if (local.get(authStorageKey()) === null) await openAnonymousSession("[boot] anonim oturum açılamadı");
    backend.auth.onAuthStateChange((event) => {
      if (event === "SIGNED_OUT" && !signOutMarkerActive())
        setTimeout(() => void openAnonymousSession("[App] anonim oturum açılamadı"), 0);
    });
  } else {
    captureExternalLinks();
    void startDeepLinkHandling((message, detail) => console.warn(message, detail ?? ""));
  }
  await loadEngine();
  loadLegalData();
  const { App } = await import("./core/App");
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  const registerWorker = () =>
    navigator.serviceWorker?.register("/sw.js").catch(() => console.warn("[pwa] service worker kaydı başarısız"));
  if (document.readyState === "complete") void registerWorker();
  else window.addEventListener("load", () => void registerWorker(), { once: true });
}

boot().catch((error: unknown) => {
  console.error("[boot] failed", error);
  root.render(<p className="boot-error">Uygulama başlatılamadı. Lütfen programı yeniden başlatın.</p>);
});
