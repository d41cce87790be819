// Sign-in callbacks that reach the desktop host as `doravek:` deep links.
import { backend } from "../backend/client";
import { currentDeepLinks, onNewDeepLinks } from "../hostAccess";

type Logger = (message: string, detail?: unknown) => void;
const defaultLogger: Logger = (message, detail) => console.warn(message, detail ?? "");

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
  if (accessToken && refreshToken) {
    const { error } = await backend.auth.setSession({ access_token: accessToken, refresh_token: refreshToken });
    if (error) log("[deep-link] setSession error", error.message);
    return;
  }
  const tokenHash = parsed.searchParams.get("token_hash");
  const type = parsed.searchParams.get("type");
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
