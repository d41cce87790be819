// Sign-in callbacks that reach the desktop host as `doravek:` deep links.
import { local } from "../../data/storage";
import { backend } from "../backend/client";
import { authStorageKey } from "../config";
import { currentDeepLinks, onNewDeepLinks } from "../hostAccess";

type Logger = (message: string, detail?: unknown) => void;
const defaultLogger: Logger = (message, detail) => console.warn(message, detail ?? "");

// The authentication client keeps a sign-in's PKCE verifier from the moment this copy starts it
// (Google in the browser, an e-mailed sign-up or reset) until it completes. Any web page can open a
// `doravek:` link, so a link that carries a ready session or a one-time token is taken only while
// such a sign-in is pending; otherwise a stranger's link could sign the lawyer into the stranger's
// account without a word. A code link needs the verifier by itself.
const verifierKey = () => `${authStorageKey()}-code-verifier`;
const signInPending = () => local.get(verifierKey()) !== null;
const forgetPendingSignIn = () => local.remove(verifierKey());

export async function handleDeepLink(url: string, log: Logger = defaultLogger): Promise<void> {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return;
  }
  if (parsed.protocol !== "doravek:") return;
  const code = parsed.searchParams.get("code");
  if (code) {
    const { error } = await backend.auth.exchangeCodeForSession(code);
    if (error) log("[deep-link] exchangeCodeForSession error", error.message);
    return;
  }
  const fragment = new URLSearchParams(parsed.hash.replace(/^#/, ""));
  const accessToken = fragment.get("access_token");
  const refreshToken = fragment.get("refresh_token");
  const tokenHash = parsed.searchParams.get("token_hash");
  const type = parsed.searchParams.get("type");
  const carriesSignIn = Boolean((accessToken && refreshToken) || (tokenHash && type));
  if (carriesSignIn && !signInPending()) {
    log("[deep-link] bu kopyada başlatılmış bir giriş yokken gelen oturum bağlantısı yok sayıldı");
    return;
  }
  if (carriesSignIn) forgetPendingSignIn();
  if (accessToken && refreshToken) {
    const { error } = await backend.auth.setSession({ access_token: accessToken, refresh_token: refreshToken });
    if (error) log("[deep-link] setSession error", error.message);
    return;
  }
  if (tokenHash && type) {
    const { error } = await backend.auth.verifyOtp({ token_hash: tokenHash, type: type as "signup" });
    if (error) log("[deep-link] verifyOtp error", error.message);
    return;
  }
  log("[deep-link] callback URL'inde tanınan token bulunamadı:", url);
}

let started = false;

/** Once per interface load, inside the host: the links it was started with, then every new one. */
export async function startDeepLinkHandling(log: Logger = defaultLogger): Promise<void> {
  if (started) return;
  started = true;
  // A sign-in finished any other way (password, e-mailed code) leaves nothing pending.
  backend.auth.onAuthStateChange((event) => {
    if (event === "SIGNED_IN") forgetPendingSignIn();
  });
  const handleAll = async (urls: string[]) => {
    for (const url of urls) {
      try {
        await handleDeepLink(url, log);
      } catch (error) {
        log("[deep-link]", error instanceof Error ? error.message : error);
      }
    }
  };
  await handleAll((await currentDeepLinks()) ?? []);
  await onNewDeepLinks((urls) => void handleAll(urls));
}
