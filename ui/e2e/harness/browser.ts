// Headless Chromium from Debian, driven by playwright-core, with a fresh profile per launch. In
// desktop mode the page gets the host's own bridge script, and its calls travel to the real host
// dispatcher over the host's stdio mode.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { type BrowserContext, type Page, chromium } from "playwright-core";
import type { HostDriver } from "./host";
import "../../src/bridge/host";
import { bridgeScriptPath, chromiumPath } from "./paths";

export const chromiumFlags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export class BrowserDriver {
  private constructor(
    readonly context: BrowserContext,
    private profile: string,
  ) {}

  static async launch(): Promise<BrowserDriver> {
    const profile = mkdtempSync(join(tmpdir(), "doravek-chromium-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath,
      headless: true,
      args: chromiumFlags,
      locale: "tr-TR",
      timezoneId: "Europe/Istanbul",
    });
    return new BrowserDriver(context, profile);
  }

  /** A page as in an ordinary browser: no host bridge. */
  async browserPage(): Promise<Page> {
    return this.context.newPage();
  }

  /**
   * A page as in the desktop window: the bridge script is injected before page scripts, only for
   * the host's origins, and its messages go to `host` tagged with the page's real origin.
   */
  async desktopPage(host: HostDriver): Promise<Page> {
    const page = await this.context.newPage();
    await page.exposeBinding("__doravekPost", (source, text: string) => {
      const request = JSON.parse(text) as object;
      const origin = new URL(source.frame.url()).origin;
      host.send({ ...request, origin, window: "main", mainFrame: source.frame === page.mainFrame() });
    });
    // The host's own script, unchanged: it installs itself only on the host's origins.
    await page.addInitScript({ content: readFileSync(bridgeScriptPath, "utf8") });
    const stop = host.onMessage((message) => {
      if (page.isClosed()) return;
      page
        .evaluate((m) => window.__DORAVEK_HOST__?.__receive(m), message as never)
        .catch(() => {});
    });
    page.once("close", stop);
    return page;
  }

  async close(): Promise<void> {
    await this.context.close();
    rmSync(this.profile, { recursive: true, force: true });
  }
}
