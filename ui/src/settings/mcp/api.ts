// The connection screen's backend calls: the user's connector key, the assistants that connected
// with it, and the external-assistant consent. Failures become the Turkish texts the screen shows.
import { backend } from "../../core/backend/client";
import { config } from "../../core/config";
import { consentKind, consentVersion } from "./settings";

export interface McpKeyRow {
  id: string;
  label: string | null;
  key_prefix: string;
  created_at: string;
  last_used_at: string | null;
  revoked_at: string | null;
  used_day: string | null;
  used_today: number | null;
  last_client: string | null;
  last_client_version: string | null;
  last_connected_at: string | null;
}

export interface McpClientRow {
  key_id: string;
  client_name: string | null;
  client_version: string | null;
  first_seen_at: string;
  last_seen_at: string;
}

const keyColumns =
  "id, label, key_prefix, created_at, last_used_at, revoked_at, used_day, used_today, last_client, last_client_version, last_connected_at";

export const keyLimitText = "Zaten bir anahtarınız var. Yenisini üretmek için önce mevcut anahtarı silin.";
export const suspendedText = () => `MCP erişiminiz yönetici tarafından askıya alınmış. Destek için ${config.supportEmail} adresine yazabilirsiniz.`;
export const consentFailedText = "Onayınız kaydedilemedi. Tekrar deneyin.";

/** A refusal the screen explains in its own words; any other failure is passed on as it came. */
export class KeyRefusal extends Error {}

/** The refusal for a failed key insert, or null when the backend's message is not one we know. */
export function keyRefusal(message: string): KeyRefusal | null {
  if (message.includes("mcp_key_limit")) return new KeyRefusal(keyLimitText);
  if (message.toLowerCase().includes("row-level security")) return new KeyRefusal(suspendedText());
  return null;
}

export async function listKeys(): Promise<McpKeyRow[]> {
  const { data, error } = await backend.from("mcp_keys").select(keyColumns).order("created_at", { ascending: false });
  if (error) throw new Error(error.message);
  return (data ?? []) as McpKeyRow[];
}

/** Stores a new key's digest and display prefix; the key itself never leaves the screen. */
export async function insertKey(keyHash: string, keyPrefix: string): Promise<McpKeyRow> {
  const { data: session } = await backend.auth.getSession();
  const user = session.session?.user;
  if (!user) throw new KeyRefusal("Giriş gerekli.");
  const { data, error } = await backend
    .from("mcp_keys")
    .insert({ user_id: user.id, key_hash: keyHash, key_prefix: keyPrefix, label: null })
    .select(keyColumns)
    .single();
  if (error) throw keyRefusal(error.message) ?? new Error(error.message);
  return data as McpKeyRow;
}

export async function deleteKey(id: string): Promise<void> {
  const { error } = await backend.from("mcp_keys").delete().eq("id", id);
  if (error) throw new Error(error.message);
}

export async function listConnections(): Promise<McpClientRow[]> {
  const { data, error } = await backend
    .from("mcp_clients")
    .select("key_id, client_name, client_version, first_seen_at, last_seen_at")
    .order("last_seen_at", { ascending: false });
  if (error) throw new Error(error.message);
  return (data ?? []) as McpClientRow[];
}

/** When the consent was given, or null when it was not. */
export async function readConsent(): Promise<Date | null> {
  const { data, error } = await backend
    .from("user_consents")
    .select("granted_at")
    .eq("kind", consentKind)
    .eq("version", consentVersion)
    .eq("granted", true)
    .limit(1)
    .maybeSingle();
  if (error) throw new Error(error.message);
  return data ? new Date((data as { granted_at: string }).granted_at) : null;
}

export async function giveConsent(): Promise<void> {
  const { error } = await backend.rpc("set_consent", { p_kind: consentKind, p_version: consentVersion, p_granted: true });
  if (error) throw new Error(consentFailedText);
}

/** SHA-256 of the key's UTF-8 bytes, as 64 lower-case hex digits (Web Crypto). */
export async function keyDigest(key: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(key));
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
}
