// Invisible captcha on the sign-in form with a site key configured, against the real host and the
// local backend in headless Chromium.
//
// The captcha provider cannot run here (no network), so two stand-ins take its place, both at the
// provider's own address so that the page and the host's content-security policy stay as shipped:
// - the provider's script (and the widget frame it opens) is answered inside the browser by a
//   stand-in that renders a widget and calls back as the test tells it to;
// - the hosted authentication service refuses a sign-in or sign-up without a valid captcha token;
//   the local backend has no captcha check, so the browser answers such a request with that
//   service's refusal and lets requests carrying a stand-in token through to the real backend.
import type { Page, Request, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, defaultPassword, uniqueEmail } from "./harness/app";

const siteKey = "0x4AAAAAAADoravekDeneme1"; // 24 characters, like the provider's public site keys
const providerScript = "https://challenges.cloudflare.com/turnstile/v0/api.js?render=explicit";
const securityCheckText =
  "Güvenlik doğrulaması tamamlanamadı. Sayfayı yenileyip tekrar deneyin; sorun sürerse reklam engelleyiciyi bu site için kapatın.";

// What the stand-in widget does once rendered (set per attempt through `window.__standInMode`).
type StandInMode = "token" | "error" | "error-without-code" | "expired" | "timeout" | "silent";

const standInScript = `(() => {
  const log = (window.__standIn ??= { loads: 0, renders: [], removed: [], issued: [], violations: [] });
  log.loads++;
  document.addEventListener("securitypolicyviolation", (e) => log.violations.push(e.violatedDirective + " " + e.blockedURI));
  let next = 0;
  window.turnstile = {
    render(container, options) {
      const id = "widget-" + ++next;
      const style = getComputedStyle(container);
      log.renders.push({ id, sitekey: options.sitekey, action: options.action, appearance: options.appearance,
        position: style.position, right: style.right, bottom: style.bottom, attached: document.body.contains(container) });
      const frame = document.createElement("iframe");
      frame.src = "https://challenges.cloudflare.com/cdn-cgi/challenge-platform/stand-in/" + id;
      container.appendChild(frame);
      const mode = window.__standInMode ?? "token";
      frame.addEventListener("load", () => {
        if (mode === "token") {
          const token = "stand-in:" + options.action + ":" + id;
          log.issued.push(token);
          options.callback(token);
        } else if (mode === "error") options["error-callback"]("300030");
        else if (mode === "error-without-code") options["error-callback"]();
        else if (mode === "expired") options["expired-callback"]();
        else if (mode === "timeout") options["timeout-callback"]();
      });
      return id;
    },
    remove(id) { log.removed.push(id); },
  };
})();`;

interface StandInLog {
  loads: number;
  renders: { id: string; sitekey: string; action: string; appearance: string; position: string; right: string; bottom: string; attached: boolean }[];
  removed: string[];
  issued: string[];
  violations: string[];
}

const standInLog = (page: Page) => page.evaluate(() => (window as unknown as { __standIn: StandInLog }).__standIn);
const setMode = (page: Page, mode: StandInMode) =>
  page.evaluate((m) => ((window as unknown as { __standInMode: string }).__standInMode = m), mode);
const widgetsOnPage = (page: Page) => page.locator('iframe[src*="challenge-platform/stand-in"]').count();
const alertText = (page: Page) => page.getByRole("alert").first().innerText();

describe("captcha on the sign-in form", () => {
  let app: AppDriver;
  let member: string;

  beforeAll(async () => {
    app = await AppDriver.start();
    member = uniqueEmail("captcha");
    const response = await fetch(`${app.backend.url}/auth/v1/admin/users`, {
      method: "POST",
      headers: { Authorization: `Bearer ${app.backend.serviceKey}`, apikey: app.backend.serviceKey, "Content-Type": "application/json" },
      body: JSON.stringify({ email: member, password: defaultPassword, email_confirm: true, user_metadata: { full_name: "Ayşe Yılmaz" } }),
    });
    expect(response.ok).toBe(true);
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  /**
   * A sign-in page with the site key set, the provider stand-ins in place, and a record of the
   * captcha tokens that reached the authentication service (`null` for a request without one).
   */
  async function open(scriptLoads: ("serve" | "fail")[] = []) {
    const page = await app.open();
    const sentTokens: { path: string; token: string | null }[] = [];
    let scriptRequests = 0;
    await page.route(
      (url) => url.href.startsWith(providerScript.split("?")[0]!),
      (route: Route) => {
        scriptRequests++;
        if ((scriptLoads.shift() ?? "serve") === "fail") return route.abort("connectionrefused");
        return route.fulfill({ contentType: "text/javascript", body: standInScript });
      },
    );
    await page.route("https://challenges.cloudflare.com/cdn-cgi/challenge-platform/**", (route) =>
      route.fulfill({ contentType: "text/html", body: "<!doctype html><p>stand-in widget</p>" }),
    );
    const backendOrigin = new URL(app.backend.url).origin;
    await page.route(
      (url) => url.origin === backendOrigin && (url.pathname === "/auth/v1/token" || url.pathname === "/auth/v1/signup"),
      (route: Route, request: Request) => {
        if (request.method() !== "POST") return route.continue();
        const body = (request.postDataJSON() ?? {}) as { gotrue_meta_security?: { captcha_token?: string } };
        const token = body.gotrue_meta_security?.captcha_token ?? null;
        sentTokens.push({ path: new URL(request.url()).pathname, token });
        if (token?.startsWith("stand-in:")) return route.continue();
        return route.fulfill({
          status: 400,
          headers: { "access-control-allow-origin": "*" },
          contentType: "application/json",
          body: JSON.stringify({ code: 400, error_code: "captcha_failed", msg: "captcha protection: request disallowed (no captcha response)" }),
        });
      },
    );
    await page.addInitScript(
      ({ url, anonKey, siteKey }) => localStorage.setItem("doravek.backend.v1", JSON.stringify({ url, anonKey, captchaSiteKey: siteKey })),
      { url: app.backend.url, anonKey: app.backend.anonKey, siteKey },
    );
    await page.reload();
    return { page, sentTokens, scriptRequests: () => scriptRequests };
  }

  async function signIn(page: Page) {
    await page.getByLabel("Email").fill(member);
    await page.getByLabel("Şifre", { exact: true }).fill(defaultPassword);
    await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
  }

  /** One widget was rendered for `action` and removed again, and its token reached `path`. */
  async function expectTokenSent(page: Page, sentTokens: { path: string; token: string | null }[], action: string, path: string) {
    const log = await standInLog(page);
    expect(log.violations).toEqual([]); // the host's policy admits the provider's script and frame
    expect(log.renders.map(({ id: _id, ...widget }) => widget)).toEqual([
      { action, sitekey: siteKey, appearance: "interaction-only", position: "fixed", right: "16px", bottom: "16px", attached: true },
    ]);
    expect(log.issued).toEqual([`stand-in:${action}:${log.renders[0]!.id}`]);
    expect(sentTokens).toEqual([{ path, token: log.issued[0] }]);
    expect(log.removed).toEqual([log.renders[0]!.id]);
    expect(await widgetsOnPage(page)).toBe(0);
  }

  it("gets a token from an invisible widget at the bottom right and sends it with sign-up and sign-in", async () => {
    const signUp = await open();
    await app.signUp(signUp.page, uniqueEmail("captcha-kayit"));
    await expectTokenSent(signUp.page, signUp.sentTokens, "signup", "/auth/v1/signup");
    await signUp.page.close();

    const signInPage = await open();
    await signIn(signInPage.page);
    await signInPage.page.getByTestId("app-root").waitFor();
    await expectTokenSent(signInPage.page, signInPage.sentTokens, "login", "/auth/v1/token");
    await signInPage.page.close();
  });

  it("sends no token when the provider's script does not load, and loads it again on the next try", async () => {
    const { page, sentTokens, scriptRequests } = await open(["fail", "serve"]);
    await signIn(page);
    // No failure code is known yet, so the message stands alone.
    await expect(alertText(page)).resolves.toBe(securityCheckText);
    expect(sentTokens).toEqual([{ path: "/auth/v1/token", token: null }]);
    await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
    expect(scriptRequests()).toBe(2);
    expect(sentTokens[1]!.token).toMatch(/^stand-in:login:/);
    await page.close();
  });

  it("names the widget's failure under the security-check message", async () => {
    const { page, sentTokens, scriptRequests } = await open();
    await page.getByLabel("Email").fill(member);
    await page.getByLabel("Şifre", { exact: true }).fill(defaultPassword);
    const cases: [StandInMode, string][] = [
      ["error", "300030"],
      ["error-without-code", "bilinmiyor"],
      ["timeout", "zaman-asimi"],
      ["expired", "bilinmiyor"],
      // The widget never answers: the form gives up after 20 seconds.
      ["silent", "zaman-asimi"],
    ];
    // Neighbouring cases differ in their code, so each wait sees the new message, not the last one.
    for (const [mode, code] of cases) {
      await setMode(page, mode);
      await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
      await page.getByText(`Teşhis kodu: ${code}`).waitFor({ timeout: 30_000 });
      await expect(alertText(page), mode).resolves.toBe(`${securityCheckText}\nTeşhis kodu: ${code}`);
      expect(await widgetsOnPage(page), mode).toBe(0);
    }
    const log = await standInLog(page);
    expect(log.removed).toEqual(log.renders.map((widget) => widget.id));
    expect(sentTokens.map((sent) => sent.token)).toEqual(cases.map(() => null));
    expect([log.loads, scriptRequests()]).toEqual([1, 1]); // the script is loaded once per page
    await page.close();
  }, 90_000);
});
