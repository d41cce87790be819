// The settings' MCP tab in the real host and Chromium. In an ordinary browser: the consent, a key
// shown once and accepted by the backend's key check, the copies, the key forgotten after leaving
// the tab, deletion ending it. In the desktop page, with the host's HOME a throwaway folder: the
// assistants found on this computer, file installs with and without a fresh key, removal, and the
// host's message for a broken configuration file.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";
import { repoRoot } from "./harness/paths";

const shots = `${repoRoot}/build/e2e`;
const plain = "https://doravek.ai/mcp";
const keyedUrl = /^https:\/\/doravek\.ai\/mcp\?key=dora_[0-9a-f]{40}$/;
const consentTooltip = "Önce yukarıdaki bilgilendirmeyi onaylayın.";

let app: AppDriver;
let home: string;

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), "doravek-mcp-screen-"));
  mkdirSync(join(home, ".cursor"));
  mkdirSync(join(home, ".gemini"));
  writeFileSync(join(home, ".gemini/settings.json"), '{"mcpServers": {"a": {"url": "https://a"},}}');
  // Empty counts as unset for the configurator, so the machine's own folders stay out of reach.
  app = await AppDriver.start({}, { env: { HOME: home, USERPROFILE: "", APPDATA: "", XDG_CONFIG_HOME: "" } });
  mkdirSync(shots, { recursive: true });
});
afterAll(async () => {
  expect(await app?.stop()).toBe(0);
  rmSync(home, { recursive: true, force: true });
});

// The settings panel scrolls inside the window: a tall window shows all of it in one picture.
async function shoot(page: Page, name: string) {
  const size = page.viewportSize()!;
  const height = await page.locator(".overlay__panel").evaluate((panel) => panel.scrollHeight);
  await page.setViewportSize({ width: size.width, height: Math.max(size.height, height) });
  await page.screenshot({ path: `${shots}/${name}.png` });
  await page.setViewportSize(size);
}

async function openMcpTab(page: Page) {
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("doravek:open-settings", { detail: { section: "mcp" } })));
  await page.getByTestId("mcp-tab").waitFor();
}

const consent = async (page: Page) => {
  await page.getByTestId("mcp-consent").getByRole("checkbox").check();
  await page.getByRole("button", { name: "Onaylıyorum", exact: true }).click();
  await page.getByText(/^Dış asistan bilgilendirmesini \d\d\.\d\d\.\d{4} tarihinde onayladınız\.$/).waitFor();
};

// What the hosted MCP server does with a presented key, through the backend's service role.
async function keyCheck(key: string, clientName: string | null = null): Promise<number> {
  const response = await fetch(`${app.backend.url}/rest/v1/rpc/mcp_key_check`, {
    method: "POST",
    headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}`, "Content-Type": "application/json" },
    body: JSON.stringify({ p_key: key, p_client_name: clientName, p_client_version: null }),
  });
  return response.status;
}

// The usage events the backend received, as the office reads them with the service role.
async function actionEvents(): Promise<Record<string, unknown>[]> {
  const response = await fetch(`${app.backend.url}/rest/v1/client_events?select=props&event=eq.action&order=id`, {
    headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}` },
  });
  return ((await response.json()) as { props: Record<string, unknown> }[]).map((row) => row.props).filter((p) => String(p.name).startsWith("mcp_"));
}

async function eventuallyLogged(expected: Record<string, unknown>): Promise<void> {
  for (let i = 0; i < 50; i++) {
    if ((await actionEvents()).some((props) => Object.entries(expected).every(([k, v]) => props[k] === v))) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`not logged: ${JSON.stringify(expected)} in ${JSON.stringify(await actionEvents())}`);
}

describe("MCP tab in a browser", () => {
  let page: Page;

  beforeAll(async () => {
    await app.browser.context.route("https://claude.ai/**", (route) => route.fulfill({ contentType: "text/html", body: "<title>Claude</title>" }));
    // Asked for in the address, as a link from the web site does.
    page = await app.openInBrowser("/?ayarlar=mcp", await app.confirmedSession(uniqueEmail("mcp-tarayici")));
    await page.getByTestId("mcp-tab").waitFor();
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: app.host.origin });
  });
  afterAll(async () => {
    await page?.close();
  });

  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  const row = (id: string) => page.getByTestId("mcp-connect").locator(`[data-assistant="${id}"]`);

  it("asks for consent before anything can be connected, then offers all eight assistants", async () => {
    await expect(page.getByRole("tab", { name: "MCP" }).getAttribute("aria-selected")).resolves.toBe("true");
    const create = page.getByRole("button", { name: "Anahtar üretin" });
    await create.waitFor();
    await expect(create.isDisabled()).resolves.toBe(true);
    await expect(row("cursor").getByRole("button").getAttribute("title")).resolves.toBe(consentTooltip);
    await expect(page.getByRole("button", { name: "Onaylıyorum" }).isDisabled()).resolves.toBe(true);
    await consent(page);
    const ids = await page.getByTestId("mcp-connect").locator("[data-assistant]").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-assistant")));
    expect(ids).toEqual(["claude", "chatgpt", "cursor", "vscode", "lmstudio", "claude-code", "gemini-cli", "codex"]);
    await expect(row("codex").innerText()).resolves.toContain("Terminale yapıştırıp çalıştırın. İlk kullanımda Doravek AI girişi açılır.");
  });

  let shownUrl = "";
  it("creates a key, shows its address once, and the backend's check accepts exactly that key", async () => {
    await page.getByRole("button", { name: "Anahtar üretin" }).click();
    await page.getByText("Bağlantı adresiniz hazır. Bu ekrandan ayrılınca bir daha gösterilmez, şimdi kopyalayın:").waitFor();
    shownUrl = await page.getByTestId("mcp-fresh").locator("code").innerText();
    expect(shownUrl).toMatch(keyedUrl);
    await page.getByTestId("mcp-fresh").getByRole("button", { name: "Kopyala" }).click();
    await page.getByRole("button", { name: "✓ Kopyalandı" }).waitFor();
    expect(await clipboard()).toBe(shownUrl);
    await expect(page.getByRole("button", { name: "Anahtarınız hazır" }).isDisabled()).resolves.toBe(true);

    await row("claude-code").getByRole("button", { name: "Komutu kopyala" }).click();
    await row("claude-code").getByRole("button", { name: "Kopyalandı" }).waitFor();
    expect(await clipboard()).toBe(`claude mcp add --scope user --transport http doravek "${shownUrl}"`);
    await expect(row("claude-code").innerText()).resolves.not.toContain("İlk kullanımda");
    await page.getByText("Elle kurulum").click();
    await expect(page.getByTestId("mcp-manual").innerText()).resolves.toContain(`Authorization: Bearer ${new URL(shownUrl).searchParams.get("key")}`);
    await shoot(page, "mcp-browser-fresh-key");

    await eventuallyLogged({ name: "mcp_key_create" });
    await eventuallyLogged({ name: "mcp_kurulum", istemci: "claude-code", yol: "komut" });

    const key = new URL(shownUrl).searchParams.get("key")!;
    expect(await keyCheck(key, "Claude-Code/1.2")).toBe(200);
    expect(await keyCheck(key.replace(/.$/, (c) => (c === "0" ? "1" : "0")))).not.toBe(200);
  });

  it("forgets the address after leaving the tab and shows the key's chip and use", async () => {
    await page.getByRole("tab", { name: "Genel" }).click();
    await page.getByRole("tab", { name: "MCP" }).click();
    await page.getByTestId("mcp-keys").waitFor();
    await expect(page.getByTestId("mcp-fresh").count()).resolves.toBe(0);
    await expect(page.locator("body").innerText()).resolves.not.toContain(shownUrl);
    const keyRow = await page.getByTestId("mcp-keys").innerText();
    expect(keyRow).toContain(shownUrl.slice(plain.length + 5, plain.length + 5 + 12) + "…");
    expect(keyRow).toContain("Claude Code bağlı");
    expect(keyRow).toMatch(/\d\d\.\d\d\.\d{4} tarihinde üretildi · son kullanım \d\d\.\d\d\.\d{4} · bugün 1 kullanım/);
    await expect(page.getByRole("button", { name: "Anahtarınız hazır" }).isDisabled()).resolves.toBe(true);
    await row("claude-code").getByRole("button", { name: "Komutu kopyala" }).click();
    await row("claude-code").getByRole("button", { name: "Kopyalandı" }).waitFor();
    expect(await clipboard()).toBe(`claude mcp add --scope user --transport http doravek "${plain}"`);
    await shoot(page, "mcp-browser-key-list");
  });

  it("opens Claude's connector page without an opener, with the plain address copied", async () => {
    const opened = page.context().waitForEvent("page");
    await row("claude").getByRole("button", { name: "Kopyala ve aç" }).click();
    const claude = await opened;
    await claude.waitForLoadState();
    expect(claude.url()).toBe("https://claude.ai/settings/connectors");
    await expect(claude.evaluate(() => window.opener)).resolves.toBeNull();
    await claude.close();
    expect(await clipboard()).toBe(plain);
  });

  it("deletes the key after confirmation: the check refuses it at once and creation opens again", async () => {
    await page.getByRole("button", { name: "Anahtarı sil" }).click();
    await page.getByText("Anahtar silinsin mi?").waitFor();
    await page.getByText("Bu anahtarla bağlanan asistanlar erişimini hemen kaybeder. Bu işlem geri alınamaz.").waitFor();
    await page.getByRole("button", { name: "Sil", exact: true }).click();
    const create = page.getByRole("button", { name: "Anahtar üretin" });
    await create.waitFor();
    await expect(create.isEnabled()).resolves.toBe(true);
    await expect(page.getByTestId("mcp-keys").count()).resolves.toBe(0);
    expect(await keyCheck(new URL(shownUrl).searchParams.get("key")!)).not.toBe(200);
  });

  it("explains a refusal the backend makes: a suspended account, and a key made meanwhile elsewhere", async () => {
    const userId = await app.signedInUserId(page);
    const asService = (path: string, method: string, body?: object) =>
      fetch(`${app.backend.url}/rest/v1/${path}`, {
        method,
        headers: { apikey: app.backend.serviceKey, Authorization: `Bearer ${app.backend.serviceKey}`, "Content-Type": "application/json" },
        body: body && JSON.stringify(body),
      });
    const create = page.getByRole("button", { name: "Anahtar üretin" });

    expect((await asService("mcp_suspensions", "POST", { user_id: userId })).ok).toBe(true);
    await create.click();
    await page.getByText(/^MCP erişiminiz yönetici tarafından askıya alınmış\. Destek için \S+@\S+ adresine yazabilirsiniz\.$/).waitFor();
    expect((await asService(`mcp_suspensions?user_id=eq.${userId}`, "DELETE")).ok).toBe(true);

    // Another device made a key after this tab read the list.
    const elsewhere = { user_id: userId, key_hash: "ab".repeat(32), key_prefix: "dora_0123456…", label: null };
    expect((await asService("mcp_keys", "POST", elsewhere)).ok).toBe(true);
    await create.click();
    await page.getByText("Zaten bir anahtarınız var. Yenisini üretmek için önce mevcut anahtarı silin.").waitFor();
    await expect(page.getByTestId("mcp-fresh").count()).resolves.toBe(0);
  });
});

describe("MCP tab in the desktop host", () => {
  let page: Page;
  const nativeRow = (id: string) => page.getByTestId("mcp-desktop").locator(`[data-assistant="${id}"]`);
  const cursorFile = () => JSON.parse(readFileSync(join(home, ".cursor/mcp.json"), "utf8")) as { mcpServers: Record<string, unknown> };

  beforeAll(async () => {
    page = await app.open();
    await app.signUpAndEnter(page, uniqueEmail("mcp-masaustu"));
    await openMcpTab(page);
    await consent(page);
  });
  afterAll(async () => {
    await page?.close();
  });

  it("links only the assistants that sign in by themselves and lists the programs found here", async () => {
    const ids = await page.getByTestId("mcp-connect").locator("[data-assistant]").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-assistant")));
    expect(ids).toEqual(["claude", "chatgpt"]);
    await page.getByTestId("mcp-desktop").locator("[data-assistant]").first().waitFor();
    const found = await page.getByTestId("mcp-desktop").locator("[data-assistant]").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-assistant")));
    expect(found).toEqual(["cursor", "gemini-cli"]);
  });

  it("installs the plain address without a key, the keyed one after creating a key, and removes it", async () => {
    await nativeRow("cursor").getByRole("button", { name: "Kur", exact: true }).click();
    await nativeRow("cursor").getByText("Eklendi. Cursor açıksa kapatıp yeniden açın. İlk kullanımda tarayıcıda Doravek AI girişi açılır, “İzin ver” deyin.").waitFor();
    expect(cursorFile().mcpServers.doravek).toEqual({ url: plain });
    await nativeRow("cursor").getByText("kurulu", { exact: true }).waitFor();
    await eventuallyLogged({ name: "mcp_kurulum", istemci: "cursor", yol: "dosya", anahtarli: false });

    await page.getByRole("button", { name: "Anahtar üretin" }).click();
    const keyed = await page.getByTestId("mcp-fresh").locator("code").innerText();
    expect(keyed).toMatch(keyedUrl);
    await nativeRow("cursor").getByRole("button", { name: "Güncelle" }).click();
    await nativeRow("cursor").getByText("Eklendi. Cursor açıksa kapatıp yeniden açın.", { exact: true }).waitFor();
    expect(cursorFile().mcpServers.doravek).toEqual({ url: keyed });
    await eventuallyLogged({ name: "mcp_kurulum", istemci: "cursor", yol: "dosya", anahtarli: true });
    await shoot(page, "mcp-desktop");

    await nativeRow("cursor").getByRole("button", { name: "Cursor bağlantısını kaldır" }).click();
    await nativeRow("cursor").getByText("Kaldırıldı.").waitFor();
    expect(cursorFile().mcpServers).toEqual({});
    await expect(nativeRow("cursor").getByText("kurulu", { exact: true }).count()).resolves.toBe(0);
    expect(existsSync(join(home, ".cursor/mcp.json.doravek-yedek"))).toBe(true);
  });

  it("shows the host's message in red for a broken configuration file and leaves it as it was", async () => {
    await nativeRow("gemini-cli").getByRole("button", { name: "Kur", exact: true }).click();
    const message = nativeRow("gemini-cli").getByRole("alert");
    await message.waitFor();
    await expect(message.innerText()).resolves.toMatch(/^Ayar dosyası çözümlenemedi, elle kontrol edin: parse error at line 1/);
    const colour = await message.evaluate((el) => getComputedStyle(el).color);
    expect(colour).toBe("rgb(164, 38, 44)");
    expect(readFileSync(join(home, ".gemini/settings.json"), "utf8")).toBe('{"mcpServers": {"a": {"url": "https://a"},}}');
    await shoot(page, "mcp-desktop-error");
  });
});
