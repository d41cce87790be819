// Deployment settings. They are fixed when the interface is built (Vite environment variables);
// `./run` builds against the local backend. A runtime override in local storage
// (`doravek.backend.v1`, JSON {url, anonKey, captchaSiteKey}) lets one build talk to another
// backend, which the end-to-end tests use to reach their throwaway backend and its captcha set-up.
import { readJson } from "../data/storage";

interface BackendOverride {
  url?: string;
  anonKey?: string;
  captchaSiteKey?: string;
}

const env = import.meta.env;
const override = readJson<BackendOverride>("local", "doravek.backend.v1") ?? {};

export const config = {
  backendUrl: override.url ?? env.VITE_SUPABASE_URL ?? "http://127.0.0.1:54321",
  anonKey: override.anonKey ?? env.VITE_SUPABASE_ANON_KEY ?? "",
  supportEmail: env.VITE_SUPPORT_EMAIL ?? "destek@doravek.ai",
  webOrigin: env.VITE_WEB_ORIGIN ?? "https://doravek.ai",
  captchaSiteKey: override.captchaSiteKey ?? env.VITE_CAPTCHA_SITE_KEY ?? "",
  signUpTagline: env.VITE_SIGNUP_TAGLINE ?? "Hukuki araştırma ve dilekçe yazımında yapay zeka desteği.",
  shortName: "Doravek AI",
  fullName: "Doravek AI Agent",
  clientInfo: "morun-desktop@0.1.0",
  consentVersion: "2026-09-23",
} as const;

/** `sb-` + first label of the backend host + `-auth-token`. */
export function authStorageKey(backendUrl: string = config.backendUrl): string {
  let host = "local";
  try {
    host = new URL(backendUrl).hostname.split(".")[0] || host;
  } catch {
    /* a malformed URL keeps the default label */
  }
  return `sb-${host}-auth-token`;
}
