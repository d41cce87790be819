// Invisible captcha tokens for sign-in actions. With no site key configured no token is asked
// for, and a failing captcha never blocks a request: the authentication service decides.
import { config } from "../config";

type CaptchaAction = "login" | "signup" | "resend" | "recovery" | "anon";

interface Turnstile {
  render(container: HTMLElement, options: Record<string, unknown>): string;
  remove(widgetId: string): void;
}

declare global {
  interface Window {
    turnstile?: Turnstile;
  }
}

let scriptLoad: Promise<boolean> | null = null;
let lastFailure: string | null = null;

/** The diagnostic code of the last failure, shown under security-check errors. */
export const captchaDiagnostic = (): string | null => lastFailure;

function loadScript(): Promise<boolean> {
  scriptLoad ??= new Promise<boolean>((resolve) => {
    const script = document.createElement("script");
    script.src = "https://challenges.cloudflare.com/turnstile/v0/api.js?render=explicit";
    script.async = true;
    script.onload = () => resolve(true);
    script.onerror = () => {
      scriptLoad = null; // forget the failure: the next call tries again
      resolve(false);
    };
    document.head.appendChild(script);
  });
  return scriptLoad;
}

export async function captchaToken(action: CaptchaAction): Promise<string | undefined> {
  if (!config.captchaSiteKey) return undefined;
  if (!(await loadScript()) || !window.turnstile) return undefined;
  const turnstile = window.turnstile;
  const container = document.createElement("div");
  container.style.cssText = "position:fixed;right:16px;bottom:16px;z-index:2147483647";
  document.body.appendChild(container);
  return new Promise((resolve) => {
    let widgetId = "";
    let settled = false;
    const finish = (token: string | undefined, failure?: string) => {
      if (settled) return;
      settled = true;
      if (failure !== undefined) lastFailure = failure;
      clearTimeout(timer);
      try {
        if (widgetId) turnstile.remove(widgetId);
      } catch {
        /* already gone */
      }
      container.remove();
      resolve(token);
    };
    const timer = setTimeout(() => finish(undefined, "zaman-asimi"), 20_000);
    try {
      widgetId = turnstile.render(container, {
        sitekey: config.captchaSiteKey,
        action,
        appearance: "interaction-only",
        callback: (token: string) => finish(token),
        "error-callback": (code?: string) => finish(undefined, code ? String(code) : "bilinmiyor"),
        "expired-callback": () => finish(undefined, "bilinmiyor"),
        "timeout-callback": () => finish(undefined, "zaman-asimi"),
      });
    } catch {
      finish(undefined, "bilinmiyor");
    }
  });
}
