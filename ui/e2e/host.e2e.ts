// The interface served by the real host to headless Chromium, in browser and in desktop mode.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BrowserDriver } from "./harness/browser";
import { HostDriver } from "./harness/host";

describe("host and interface", () => {
  let host: HostDriver;
  let browser: BrowserDriver;

  beforeAll(async () => {
    host = await HostDriver.start();
    browser = await BrowserDriver.launch();
  });
  afterAll(async () => {
    await browser?.close();
    expect(await host?.stop()).toBe(0);
  });

  it("serves the interface; an ordinary browser page has no bridge", async () => {
    const page = await browser.browserPage();
    const response = await page.goto(host.origin + "/");
    expect(response?.status()).toBe(200);
    expect(response?.headers()["content-security-policy"]).toContain("'wasm-unsafe-eval'");
    await expect(page.title()).resolves.toBe("Doravek AI");
    await page.waitForFunction(() => document.getElementById("root")!.childElementCount > 0);
    expect(await page.evaluate(() => "__DORAVEK_HOST__" in window)).toBe(false);
    await page.close();
  });

  it("in desktop mode the bridge reaches the host: version and deep links", async () => {
    const page = await browser.desktopPage(host);
    await page.goto(host.origin + "/yukle");
    await page.waitForFunction(() => document.getElementById("root")!.childElementCount > 0);
    expect(await page.evaluate(() => window.__DORAVEK_HOST__!.invoke("appVersion", {}))).toBe("0.1.8");
    expect(await page.evaluate(() => window.__DORAVEK_HOST__!.invoke("currentDeepLinks", {}))).toBeNull();
    await expect(
      page.evaluate(() => window.__DORAVEK_HOST__!.invoke("openExternal", { path: "file:///etc/passwd" })),
    ).rejects.toThrow(/Bu adres açılamaz/);

    await page.evaluate(async () => {
      const host = window.__DORAVEK_HOST__!;
      const seen: unknown[] = [];
      (window as unknown as { seen: unknown[] }).seen = seen;
      const handler = host.transformCallback((event) => seen.push(event));
      await host.invoke("listenHostEvent", { event: "new-deep-link", target: { kind: "Any" }, handler });
    });
    expect(await HostDriver.secondStart(host, ["doravek://callback?code=e2e"])).toBe(0);
    const seen = await page.waitForFunction(() => {
      const events = (window as unknown as { seen: { payload: string[] }[] }).seen;
      return events.length > 0 && events[0].payload;
    });
    expect(await seen.jsonValue()).toEqual(["doravek://callback?code=e2e"]);
    await page.close();
  });

  it("the host refuses calls from pages outside its origins", async () => {
    const reply = await host.request("appVersion", {}, "http://127.0.0.1:" + host.port);
    expect(reply.ok).toBe(false);
    expect(reply.error).toMatch(/kullanamaz/);
  });
});
