// The connector configurator through the bridge: a desktop page of the real host lists the
// assistant programs, installs the MCP entry into their configuration files and removes it again,
// with the host's HOME pointing at a throwaway folder.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BrowserDriver } from "./harness/browser";
import { HostDriver } from "./harness/host";

interface StatusRecord {
  id: string;
  ad: string;
  bulundu: boolean;
  kurulu: boolean;
  yol: string;
  not: string | null;
}

const url = "https://mcp.doravek.ai/mcp/e2e";

describe("connector configurator from the page", () => {
  let home: string;
  let host: HostDriver;
  let browser: BrowserDriver;
  let page: Page;

  const invoke = (command: string, args: object) =>
    page.evaluate(([c, a]) => window.__DORAVEK_HOST__!.invoke(c as string, a), [command, args] as const);
  // The page sees a rejection as the host's Turkish text.
  const failure = (command: string, args: object) =>
    page.evaluate(
      ([c, a]) => window.__DORAVEK_HOST__!.invoke(c as string, a).then(() => "<başarılı>", (e) => String(e)),
      [command, args] as const,
    );
  const statuses = () => invoke("mcp_istemcileri", {}) as Promise<StatusRecord[]>;

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), "doravek-mcp-home-"));
    // Empty counts as unset for the configurator, so the machine's own folders stay out of reach.
    host = await HostDriver.start({ env: { HOME: home, USERPROFILE: "", APPDATA: "", XDG_CONFIG_HOME: "" } });
    browser = await BrowserDriver.launch();
    page = await browser.desktopPage(host);
    await page.goto(host.origin + "/yukle");
    await page.waitForFunction(() => window.__DORAVEK_HOST__ !== undefined);
  });
  afterAll(async () => {
    await browser?.close();
    expect(await host?.stop()).toBe(0);
    rmSync(home, { recursive: true, force: true });
  });

  it("lists the eight programs in order, with paths under HOME", async () => {
    const records = await statuses();
    expect(records.map((r) => [r.id, r.ad])).toEqual([
      ["claude-desktop", "Claude Desktop"],
      ["claude-code", "Claude Code"],
      ["cursor", "Cursor"],
      ["vscode", "VS Code"],
      ["cline", "Cline"],
      ["windsurf", "Windsurf"],
      ["gemini-cli", "Gemini CLI"],
      ["codex", "Codex"],
    ]);
    expect(records.every((r) => !r.bulundu && !r.kurulu && r.yol.startsWith(home + "/"))).toBe(true);
    expect(records[0].not).toMatch(/^Claude'un masaüstü uygulaması yalnız yerel köprü kabul eder;/);
    expect(records.slice(1).every((r) => r.not === null)).toBe(true);
  });

  it("installs and removes the entry, keeping the user's own servers", async () => {
    const cursorFile = join(home, ".cursor/mcp.json");
    mkdirSync(join(home, ".cursor"));
    writeFileSync(cursorFile, '{\n  // kendi sunucum\n  "mcpServers": { "yerel": { "url": "https://yerel.example//x" } }\n}\n');

    expect(await invoke("mcp_kur", { id: "cursor", url })).toBeNull();
    expect(JSON.parse(readFileSync(cursorFile, "utf8"))).toEqual({
      mcpServers: { doravek: { url }, yerel: { url: "https://yerel.example//x" } },
    });
    expect(existsSync(cursorFile + ".doravek-yedek")).toBe(true);
    expect(await invoke("mcp_kur", { id: "codex", url })).toBeNull();
    expect(readFileSync(join(home, ".codex/config.toml"), "utf8")).toBe(`[mcp_servers.doravek]\nurl = "${url}"\n`);

    const installed = Object.fromEntries((await statuses()).map((r) => [r.id, r]));
    expect(installed.cursor).toMatchObject({ bulundu: true, kurulu: true, yol: cursorFile });
    expect(installed.codex).toMatchObject({ bulundu: true, kurulu: true });

    expect(await invoke("mcp_kaldir", { id: "cursor" })).toBeNull();
    expect(await invoke("mcp_kaldir", { id: "codex" })).toBeNull();
    expect(JSON.parse(readFileSync(cursorFile, "utf8"))).toEqual({
      mcpServers: { yerel: { url: "https://yerel.example//x" } },
    });
    expect((await statuses()).filter((r) => r.kurulu)).toEqual([]);
  });

  it("answers failures with one Turkish message and touches nothing", async () => {
    const geminiFile = join(home, ".gemini/settings.json");
    mkdirSync(join(home, ".gemini"));
    writeFileSync(geminiFile, '{"mcpServers": {"a": {"url": "https://a"},}}');

    expect(await failure("mcp_kur", { id: "foo", url: "http://x.example" })).toBe("Geçersiz bağlantı adresi.");
    expect(await failure("mcp_kur", { id: "foo", url })).toBe("Bilinmeyen istemci: foo");
    expect(await failure("mcp_kaldir", { id: "foo" })).toBe("Bilinmeyen istemci: foo");
    expect(await failure("mcp_kur", { id: "gemini-cli", url })).toMatch(
      /^Ayar dosyası çözümlenemedi, elle kontrol edin: parse error at line 1, column \d+/,
    );
    expect(readFileSync(geminiFile, "utf8")).toBe('{"mcpServers": {"a": {"url": "https://a"},}}');
    expect(await invoke("mcp_kaldir", { id: "windsurf" })).toBeNull();
    expect(existsSync(join(home, ".codeium"))).toBe(false);
  });
});
