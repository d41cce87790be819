// The whole application for end-to-end tests: a throwaway local backend, the real host serving the
// built interface, and headless Chromium pointed at it in desktop mode.
import type { Page } from "playwright-core";
import { BrowserDriver } from "./browser";
import { HostDriver, type HostOptions } from "./host";
import { repoRoot } from "./paths";

interface LocalBackend {
  url: string;
  anonKey: string;
  serviceKey: string;
  readAuthCodes(email: string): Promise<{ type: string; code: string; token_hash: string }[]>;
  registerFixture(name: string, spec: object): Promise<unknown>;
  functionCalls(name?: string): Promise<{ name: string; body: unknown }[]>;
  stop(): Promise<void>;
}

// The host's content-security policy admits the local backend on its usual port only; a developer
// running beside another test run builds a host that admits another port and names it here.
const backendPort = Number(process.env.DORAVEK_E2E_BACKEND_PORT ?? 54321);

export class AppDriver {
  private constructor(
    readonly backend: LocalBackend,
    readonly host: HostDriver,
    readonly browser: BrowserDriver,
  ) {}

  /**
   * `backendOptions` go to the backend launcher as they are (e.g. `{corpus: ["decisions"]}`),
   * `hostOptions` to the host (e.g. a throwaway HOME).
   */
  static async start(backendOptions: object = {}, hostOptions: HostOptions = {}): Promise<AppDriver> {
    const { startLocalBackend } = (await import(`${repoRoot}/backend/testing/local-backend.mjs`)) as {
      startLocalBackend(options: object): Promise<LocalBackend>;
    };
    const backend = await startLocalBackend({ ...backendOptions, port: backendPort });
    const host = await HostDriver.start(hostOptions);
    const browser = await BrowserDriver.launch();
    return new AppDriver(backend, host, browser);
  }

  /**
   * A desktop-mode page on the interface, pointed at this run's backend. The browser profile is
   * shared by the pages of a run, so each page starts from empty storage (no session).
   */
  async open(path = "/", { acceptNotice = true }: { acceptNotice?: boolean } = {}): Promise<Page> {
    const page = await this.browser.desktopPage(this.host);
    await page.goto(this.host.origin + "/yukle");
    await page.evaluate(() => {
      localStorage.clear();
      sessionStorage.clear();
    });
    await page.addInitScript(
      ({ url, anonKey, acceptNotice }) => {
        localStorage.setItem("doravek.backend.v1", JSON.stringify({ url, anonKey }));
        if (acceptNotice) localStorage.setItem("velmira.disclaimerAccepted.v1", "1");
      },
      { url: this.backend.url, anonKey: this.backend.anonKey, acceptNotice },
    );
    await page.goto(this.host.origin + path);
    return page;
  }

  /**
   * The same, as in an ordinary browser: the page has no host bridge, and signing in happens on the
   * web site, so a signed-in page gets its `session` (a password sign-in's answer) stored the way
   * the backend client keeps it.
   */
  async openInBrowser(path = "/", session?: object): Promise<Page> {
    const page = await this.browser.browserPage();
    await page.goto(this.host.origin + "/yukle");
    const storageKey = `sb-${new URL(this.backend.url).hostname.split(".")[0] || "local"}-auth-token`;
    await page.evaluate(
      ({ storageKey, session }) => {
        localStorage.clear();
        sessionStorage.clear();
        if (session) localStorage.setItem(storageKey, JSON.stringify(session));
      },
      { storageKey, session },
    );
    await page.addInitScript(
      ({ url, anonKey }) => {
        localStorage.setItem("doravek.backend.v1", JSON.stringify({ url, anonKey }));
        localStorage.setItem("velmira.disclaimerAccepted.v1", "1");
      },
      { url: this.backend.url, anonKey: this.backend.anonKey },
    );
    await page.goto(this.host.origin + path);
    return page;
  }

  /** The next address the interface asks the host to open in the system browser. */
  nextExternalOpen(): Promise<string> {
    return new Promise((resolve) => {
      const stop = this.host.onMessage((message) => {
        const url = (message as { external?: string }).external;
        if (!url) return;
        stop();
        resolve(url);
      });
    });
  }

  /** What the local sign-in page does for Google: the callback address with a one-time code. */
  async googleCallback(authorizeUrl: string, email: string): Promise<string> {
    const url = new URL(authorizeUrl);
    url.searchParams.set("login_hint", email);
    const response = await fetch(url, { redirect: "manual" });
    const location = response.headers.get("location");
    if (!location?.startsWith("doravek://callback")) throw new Error(`unexpected redirect: ${response.status} ${location}`);
    return location;
  }

  /** The signed-in user's id, as the page's stored session holds it. */
  signedInUserId(page: Page): Promise<string> {
    return page.evaluate(() => {
      const key = Object.keys(localStorage).find((k) => k.startsWith("sb-") && k.endsWith("-auth-token"));
      return (JSON.parse(localStorage.getItem(key ?? "") ?? "{}") as { user?: { id?: string } }).user?.id ?? "";
    });
  }

  /** A confirmed account made through the user administration, as an operator would; its id. */
  async createConfirmedUser(email: string, password = defaultPassword, metadata: object = {}): Promise<string> {
    const response = await fetch(`${this.backend.url}/auth/v1/admin/users`, {
      method: "POST",
      headers: { Authorization: `Bearer ${this.backend.serviceKey}`, apikey: this.backend.serviceKey, "Content-Type": "application/json" },
      body: JSON.stringify({ email, password, email_confirm: true, user_metadata: metadata }),
    });
    if (!response.ok) throw new Error(`user creation failed: ${response.status} ${await response.text()}`);
    return ((await response.json()) as { id: string }).id;
  }

  /** A confirmed account and a password session for it. */
  async confirmedSession(email: string, password = defaultPassword): Promise<{ access_token: string; refresh_token: string }> {
    await this.createConfirmedUser(email, password);
    const response = await fetch(`${this.backend.url}/auth/v1/token?grant_type=password`, {
      method: "POST",
      headers: { apikey: this.backend.anonKey, "Content-Type": "application/json" },
      body: JSON.stringify({ email, password }),
    });
    if (!response.ok) throw new Error(`password sign-in failed: ${response.status} ${await response.text()}`);
    return (await response.json()) as { access_token: string; refresh_token: string };
  }

  /**
   * The calls made so far to a server function, once there are at least `count` of them (the
   * interface calls in the background; a slow document read may take a while first).
   */
  async functionCallsAtLeast(name: string, count: number): Promise<{ body: Record<string, unknown> }[]> {
    for (let i = 0; i < 300; i++) {
      const calls = (await this.backend.functionCalls(name)) as { body: Record<string, unknown> }[];
      if (calls.length >= count) return calls;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`${name} was not called ${count} times`);
  }

  /** Bans a user through the service's user administration, as an operator would. */
  async banUser(userId: string): Promise<void> {
    const response = await fetch(`${this.backend.url}/auth/v1/admin/users/${userId}`, {
      method: "PUT",
      headers: { Authorization: `Bearer ${this.backend.serviceKey}`, apikey: this.backend.serviceKey, "Content-Type": "application/json" },
      body: JSON.stringify({ ban_duration: "24h" }),
    });
    if (!response.ok) throw new Error(`ban failed: ${response.status} ${await response.text()}`);
  }

  /** Fills and sends the sign-up form; ends on the e-mail code step. */
  async signUp(page: Page, email: string, password = defaultPassword): Promise<void> {
    await page.getByRole("button", { name: "Hesabınız yok mu? Kayıt olun", exact: true }).click();
    await page.getByLabel("İsim").fill("Ayşe");
    await page.getByLabel("Soyisim").fill("Yılmaz");
    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Şifre", { exact: true }).fill(password);
    await page.getByLabel("Şifre (tekrar)").fill(password);
    for (const consent of await page.getByRole("checkbox").all()) await consent.check();
    await page.getByRole("button", { name: "Kayıt ol", exact: true }).click();
    await page.getByRole("heading", { name: "E-postanızı doğrulayın" }).waitFor();
  }

  /** Signs up, confirms the e-mailed code and waits for the application frame. */
  async signUpAndEnter(page: Page, email: string, password = defaultPassword): Promise<void> {
    await this.signUp(page, email, password);
    await page.getByLabel("Doğrulama kodu").fill(await this.latestCode(email, "signup"));
    await page.getByRole("button", { name: "Doğrula", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
  }

  async latestCode(email: string, type: string): Promise<string> {
    const codes = await this.backend.readAuthCodes(email);
    const found = codes.find((entry) => entry.type === type);
    if (!found) throw new Error(`no ${type} code for ${email}`);
    return found.code;
  }

  async stop(): Promise<number | null> {
    await this.browser?.close();
    await this.backend?.stop();
    return this.host?.stop();
  }
}

export const defaultPassword = "Dilekçe2026";

let counter = 0;
export const uniqueEmail = (label: string) => `${label}.${Date.now().toString(36)}${counter++}@ornek-buro.com.tr`;
