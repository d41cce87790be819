// Shared by the backend's supabase-js tests: one throwaway backend per test file, and clients
// made the way the interface makes them.
import { createClient } from "../../ui/node_modules/@supabase/supabase-js/dist/index.mjs";
import { fileURLToPath } from "node:url";
import { startLocalBackend } from "../testing/local-backend.mjs";

export const fixtureMigrations = fileURLToPath(new URL("./fixtures/migrations", import.meta.url));

export function startTestBackend(options = {}) {
  return startLocalBackend({ ...options, migrations: [fixtureMigrations, ...(options.migrations ?? [])] });
}

// An in-memory storage per client, so two users in one process keep separate sessions.
function memoryStorage() {
  const items = new Map();
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => void items.set(k, v),
    removeItem: (k) => void items.delete(k),
  };
}

export function makeClient(backend, { flowType = "pkce", key } = {}) {
  return createClient(backend.url, key ?? backend.anonKey, {
    auth: { storage: memoryStorage(), persistSession: true, autoRefreshToken: false, detectSessionInUrl: false, flowType },
    global: { headers: { "X-Client-Info": "morun-desktop@0.1.0" } },
  });
}

let counter = 0;
export function uniqueEmail(tag = "kisi") {
  counter += 1;
  return `${tag}.${process.pid}.${Date.now()}.${counter}@ornek.com.tr`;
}

// Signs up, reads the code from the service and verifies it: a confirmed, signed-in client.
export async function signedInClient(backend, email = uniqueEmail(), password = "Sifre1234") {
  const client = makeClient(backend);
  const { error } = await client.auth.signUp({ email, password });
  if (error) throw error;
  const [latest] = await backend.readAuthCodes(email);
  const { data, error: verifyError } = await client.auth.verifyOtp({ email, token: latest.code, type: "signup" });
  if (verifyError) throw verifyError;
  return { client, user: data.user, session: data.session, email, password };
}
