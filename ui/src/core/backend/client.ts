// The one backend client of the interface. Every table read and write, procedure call, server
// function call and realtime subscription goes through it.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { authStorageKey, config } from "../config";

export const backend: SupabaseClient = createClient(config.backendUrl, config.anonKey || "anon", {
  auth: {
    persistSession: true,
    autoRefreshToken: true,
    detectSessionInUrl: false,
    flowType: "pkce",
    storageKey: authStorageKey(),
  },
  global: { headers: { "X-Client-Info": config.clientInfo } },
});

/** The current access token, or the public key when there is no session or it cannot be read. */
export async function requestToken(): Promise<string> {
  try {
    const { data } = await backend.auth.getSession();
    return data.session?.access_token ?? config.anonKey;
  } catch {
    return config.anonKey;
  }
}
