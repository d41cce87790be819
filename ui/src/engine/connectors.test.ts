import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import { assistantLinks, connectionChips, connectorAddress, connectorKey, isConnectorKey, keyDisplayPrefix, keyUsageLine, keyedConnectorUrl } from "./connectors";

// The real WebAssembly build, loaded from Node: what the connection screen gets, decoded back with
// the browser's own functions.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

const pages = { claude: "https://claude.example/settings/connectors", chatgpt: "https://chatgpt.example/#settings/Connectors" };

describe("connector rules through the WebAssembly engine", () => {
  it("makes a key from random bytes and the links a browser reads back", () => {
    const random = Uint8Array.from({ length: 20 }, (_, i) => (i * 37 + 250) & 0xff);
    const key = connectorKey("dora_", random);
    expect(key).toBe("dora_" + Array.from(random, (b) => b.toString(16).padStart(2, "0")).join(""));
    expect(isConnectorKey(key, "dora_")).toBe(true);
    expect(keyDisplayPrefix(key)).toBe(key.slice(0, 12) + "…");
    expect(() => connectorKey("dora_", random.slice(1))).toThrow("Anahtar için 20 rastgele bayt gerekli.");

    const plain = connectorAddress("https://doravek.ai");
    const u = keyedConnectorUrl(plain, key);
    expect(u).toBe(`https://doravek.ai/mcp?key=${key}`);
    const links = assistantLinks(u, plain, pages);
    const byId = Object.fromEntries(links.map((l) => [l.id, l]));
    const config = (link: string) => JSON.parse(new TextDecoder().decode(Uint8Array.from(atob(decodeURIComponent(new URL(link).searchParams.get("config") ?? "")), (c) => c.charCodeAt(0))));
    expect(config(byId.cursor.ac)).toEqual({ url: u });
    expect(config(byId.lmstudio.ac)).toEqual({ url: u });
    expect(byId.cursor.ac).toBe(`cursor://anysphere.cursor-deeplink/mcp/install?name=doravek&config=${encodeURIComponent(btoa(JSON.stringify({ url: u })))}`);
    expect(byId.vscode.ac).toBe(`vscode:mcp/install?${encodeURIComponent(JSON.stringify({ name: "doravek", type: "http", url: u }))}`);
    expect(byId.claude).toMatchObject({ tur: "baglayici", ac: pages.claude, kopya: plain, masaustuDosyasiVar: false });
    expect(byId.codex.kopya).toBe(`codex mcp add doravek --url "${u}"`);
    expect(links.filter((l) => !l.masaustuDosyasiVar).map((l) => l.id)).toEqual(["claude", "chatgpt"]);
  });

  it("groups chips and tells today's uses by the UTC day", () => {
    const now = Date.parse("2026-12-15T22:30:00Z"); // 16 December in Istanbul
    const day = 86_400_000;
    const chips = connectionChips(
      [
        { client_name: "claude-ai", last_seen: now - 15 * day },
        { client_name: "Claude-Code/1.2", last_seen: now - 14 * day },
        { client_name: null, last_seen: now - day },
        { client_name: "Claude", last_seen: now - 2 * day },
      ],
      now,
    );
    expect(chips.map((c) => [c.label, c.connected, c.names])).toEqual([
      ["Asistan", true, [""]],
      ["Claude", true, ["claude-ai", "Claude"]],
      ["Claude Code", true, ["Claude-Code/1.2"]],
    ]);
    const usage = { created: "01.12.2026", last_used: "16.12.2026", used_today: 3 };
    expect(keyUsageLine({ ...usage, used_day: "2026-12-15" }, now)).toBe("01.12.2026 tarihinde üretildi · son kullanım 16.12.2026 · bugün 3 kullanım");
    expect(keyUsageLine({ ...usage, used_day: "2026-12-14" }, now)).toBe("01.12.2026 tarihinde üretildi · son kullanım 16.12.2026");
    expect(keyUsageLine({ created: "01.12.2026", last_used: null, used_day: null, used_today: null }, now)).toBe("01.12.2026 tarihinde üretildi · hiç kullanılmadı");
  });
});
