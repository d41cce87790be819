// The connection screen's rules from the engine: the connector key's form, the addresses, the
// assistants' links and commands, the chips of a key and its usage line.
import { engineExports } from "./index";

/** How an assistant is connected: its own connector page, an install link, or a terminal command. */
export type ConnectWay = "baglayici" | "deeplink" | "komut";

export interface AssistantLink {
  id: string;
  ad: string;
  tur: ConnectWay;
  /** The desktop host configures this assistant through its file instead. */
  masaustuDosyasiVar: boolean;
  /** What is opened ("" for a command). */
  ac: string;
  /** What goes to the clipboard ("" for an install link). */
  kopya: string;
}

export interface ConnectionChip {
  label: string;
  /** Milliseconds since the epoch, the group's latest. */
  lastSeen: number;
  names: string[];
  /** Seen within the last 14 days. */
  connected: boolean;
}

export interface KeyUsage {
  created: string;
  last_used: string | null;
  used_day: string | null;
  used_today: number | null;
}

interface ConnectorExports {
  connectorMakeKey(prefix: string, random: Uint8Array): { ok: boolean; key?: string; message?: string };
  connectorIsKey(key: string, prefix: string): boolean;
  connectorDisplayPrefix(key: string): string;
  connectorAddress(origin: string): string;
  connectorKeyedUrl(address: string, key: string): string;
  connectorLinks(url: string, plain: string, claudePage: string, chatgptPage: string): string;
  connectorChips(rowsJson: string, nowMs: number): string;
  connectorUsageLine(usageJson: string, nowMs: number): string;
}

const exports = () => engineExports<ConnectorExports>();

/** The key for 20 random bytes under the product prefix; throws with a Turkish message otherwise. */
export function connectorKey(prefix: string, random: Uint8Array): string {
  const made = exports().connectorMakeKey(prefix, random);
  if (!made.ok || made.key === undefined) throw new Error(made.message ?? "Anahtar üretilemedi.");
  return made.key;
}

export const isConnectorKey = (key: string, prefix: string): boolean => exports().connectorIsKey(key, prefix);
export const keyDisplayPrefix = (key: string): string => exports().connectorDisplayPrefix(key);
export const connectorAddress = (webOrigin: string): string => exports().connectorAddress(webOrigin);
export const keyedConnectorUrl = (address: string, key: string): string => exports().connectorKeyedUrl(address, key);

/** The eight assistants for `url` (keyed or plain); connector pages always get `plainAddress`. */
export function assistantLinks(url: string, plainAddress: string, pages: { claude: string; chatgpt: string }): AssistantLink[] {
  return JSON.parse(exports().connectorLinks(url, plainAddress, pages.claude, pages.chatgpt)) as AssistantLink[];
}

/** One chip per assistant, newest first; `lastSeen` are epoch milliseconds. */
export function connectionChips(rows: { client_name: string | null; last_seen: number }[], now: number): ConnectionChip[] {
  return JSON.parse(exports().connectorChips(JSON.stringify(rows.map((r) => ({ ...r, client_name: r.client_name ?? "" }))), now)) as ConnectionChip[];
}

/** "… tarihinde üretildi · son kullanım … · bugün N kullanım"; "bugün" is the UTC day of `now`. */
export const keyUsageLine = (usage: KeyUsage, now: number): string => exports().connectorUsageLine(JSON.stringify(usage), now);
