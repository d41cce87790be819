// Starts a throwaway local backend for tests: a private PostgreSQL cluster in a temporary folder
// (Unix socket only) and the gateway on a free loopback port. Used by the backend's own tests and
// by the interface's end-to-end tests:
//
//   import { startLocalBackend } from "../../backend/testing/local-backend.mjs";
//   const backend = await startLocalBackend();
//   // backend.url, backend.anonKey, backend.serviceKey
//   const [code] = await backend.readAuthCodes("a@example.com");   // newest first
//   await backend.registerFixture("morun-sohbet", { events: [{ data: { type: "done" } }] });
//   await backend.stop();
//
// PostgreSQL refuses to run as root; under root the cluster runs as the user `nobody`.
import { spawn, execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chownSync, existsSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, closeSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");

function postgresBin() {
  if (process.env.DORAVEK_PG_BIN) return process.env.DORAVEK_PG_BIN;
  const base = "/usr/lib/postgresql";
  const versions = existsSync(base) ? readdirSync(base).filter((v) => existsSync(join(base, v, "bin/initdb"))) : [];
  versions.sort((a, b) => Number(b) - Number(a));
  if (!versions.length) throw new Error("PostgreSQL bulunamadı (/usr/lib/postgresql/<sürüm>/bin)");
  return join(base, versions[0], "bin");
}

function importBin() {
  const candidates = [process.env.DORAVEK_IMPORT_BIN, join(repo, "build/backend/doravek-import")].filter(Boolean);
  const found = candidates.find((p) => existsSync(p));
  if (!found) throw new Error("doravek-import derlenmemiş: " + candidates.join(", "));
  return found;
}

// The corpus files the launcher can load, by subcommand of the import tool.
const CORPUS_FILES = {
  decisions: join(repo, "backend/data/corpus/decisions.jsonl"),
  statutes: join(repo, "backend/data/corpus/statutes.jsonl"),
};

function gatewayBin() {
  const candidates = [process.env.DORAVEK_BACKEND_BIN, join(repo, "build/backend/doravek-backend")].filter(Boolean);
  const found = candidates.find((p) => existsSync(p));
  if (!found) throw new Error("doravek-backend derlenmemiş: " + candidates.join(", "));
  return found;
}

const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
const NOBODY = 65534;

// Runs PostgreSQL's own programs as an unprivileged user when we are root. Long-running ones get a
// parent-death signal, so a test runner killed outright does not leave servers behind.
function asPostgresUser(program, args, deathSignal) {
  const death = deathSignal ? ["--pdeathsig", deathSignal] : [];
  if (isRoot) return ["setpriv", [...death, "--reuid=" + NOBODY, "--regid=" + NOBODY, "--clear-groups", "--", program, ...args]];
  return death.length ? ["setpriv", [...death, "--", program, ...args]] : [program, args];
}

function chownTree(path) {
  chownSync(path, NOBODY, NOBODY);
  for (const entry of readdirSync(path, { withFileTypes: true })) {
    const child = join(path, entry.name);
    if (entry.isDirectory()) chownTree(child);
    else chownSync(child, NOBODY, NOBODY);
  }
}

function waitForLine(child, pattern, what, timeoutMs) {
  return new Promise((resolvePromise, reject) => {
    let buffer = "";
    const timer = setTimeout(() => reject(new Error(what + " zamanında başlamadı")), timeoutMs);
    child.stdout.on("data", (chunk) => {
      buffer += chunk.toString();
      const match = buffer.match(pattern);
      if (match) {
        clearTimeout(timer);
        resolvePromise(match);
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(what + " çıktı (kod " + code + ")"));
    });
  });
}

async function waitForSocket(pgBin, socketDir, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    try {
      execFileSync(join(pgBin, "pg_isready"), ["-q", "-h", socketDir, "-p", "5432"], { stdio: "ignore" });
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error("PostgreSQL zamanında başlamadı");
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

function stopChild(child, signal, timeoutMs) {
  if (!child || exited(child)) return Promise.resolve();
  return new Promise((resolvePromise) => {
    const timer = setTimeout(() => {
      if (!exited(child)) child.kill("SIGKILL");
    }, timeoutMs);
    child.once("exit", () => {
      clearTimeout(timer);
      resolvePromise();
    });
    child.kill(signal);
  });
}

/**
 * @param {{ env?: Record<string, string>, resendInterval?: number, migrations?: string[], port?: number, jwtSecret?: string, corpus?: boolean | string[] }} [options]
 *   port: a fixed loopback port instead of a free one; jwtSecret: a fixed secret (≥ 32 characters),
 *   so the public key is known in advance (random by default);
 *   env: extra DORAVEK_* settings for the gateway (e.g. DORAVEK_MAX_BODY_BYTES);
 *   migrations: extra folders of NNNN_name.sql files applied after (by name order with) the product's;
 *   resendInterval: seconds between e-mail codes for one address (default 0 in tests);
 *   corpus: load the shipped corpus files once the gateway is ready (true: all of them; or a list
 *   of import subcommands such as ["statutes"]).
 */
export async function startLocalBackend(options = {}) {
  const pgBin = postgresBin();
  const root = mkdtempSync(join(tmpdir(), "doravek-backend-"));
  const dataDir = join(root, "data");
  const socketDir = join(root, "socket");
  mkdirSync(socketDir, { mode: 0o700 });
  if (isRoot) chownTree(root);
  const processes = [];
  let stopped = false;
  const cleanupOnExit = () => {
    for (const child of processes) if (!exited(child)) child.kill("SIGKILL");
    try {
      rmSync(root, { recursive: true, force: true });
    } catch {}
  };
  process.once("exit", cleanupOnExit);

  try {
    const [initdb, initArgs] = asPostgresUser(join(pgBin, "initdb"), [
      "-D", dataDir, "-U", "postgres", "--auth=trust", "--no-sync", "-E", "UTF8", "--locale=C.UTF-8",
    ]);
    execFileSync(initdb, initArgs, { cwd: root, stdio: "ignore" });
    const pgLog = openSync(join(root, "postgres.log"), "a");
    const [postgres, pgArgs] = asPostgresUser(join(pgBin, "postgres"), [
      "-D", dataDir, "-k", socketDir, "-p", "5432",
      "-c", "listen_addresses=", "-c", "unix_socket_permissions=0700",
      "-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off",
      "-c", "max_connections=60", "-c", "shared_buffers=32MB",
    ], "INT");
    const pg = spawn(postgres, pgArgs, { cwd: root, stdio: ["ignore", pgLog, pgLog] });
    closeSync(pgLog);
    processes.push(pg);
    await waitForSocket(pgBin, socketDir, 30000);

    const env = {
      ...process.env,
      DORAVEK_JWT_SECRET: options.jwtSecret ?? randomBytes(32).toString("hex"),
      DORAVEK_DB_HOST: socketDir,
      DORAVEK_DB_PORT: "5432",
      DORAVEK_DB_USER: "postgres",
      DORAVEK_DB_NAME: "postgres",
      DORAVEK_BACKEND_HOST: "127.0.0.1",
      DORAVEK_BACKEND_PORT: String(options.port ?? 0),
      DORAVEK_AUTH_RESEND_INTERVAL: String(options.resendInterval ?? 0),
      DORAVEK_EXTRA_MIGRATIONS: (options.migrations ?? []).join(":"),
      DORAVEK_STORAGE_DIR: join(root, "storage"),
      ...(options.env ?? {}),
    };
    delete env.DORAVEK_BACKEND_CONFIG;
    const binary = gatewayBin();
    const keys = JSON.parse(execFileSync(binary, ["--print-keys"], { env }).toString());
    const logPath = join(root, "gateway.log");
    const gatewayLog = openSync(logPath, "a");
    const gateway = spawn("setpriv", ["--pdeathsig", "TERM", "--", binary], { env, stdio: ["ignore", "pipe", gatewayLog] });
    closeSync(gatewayLog);
    processes.push(gateway);
    const [, url] = await waitForLine(gateway, /\[backend\] hazır (http:\/\/\S+)/, "Ağ geçidi", 60000);
    const runImport = (subcommand, file) =>
      execFileSync(importBin(), [subcommand, file], { env, stdio: ["ignore", "pipe", "pipe"] }).toString();
    if (options.corpus) {
      const wanted = options.corpus === true ? Object.keys(CORPUS_FILES) : options.corpus;
      for (const name of wanted) runImport(name, CORPUS_FILES[name]);
    }

    const admin = async (method, path, body) => {
      const response = await fetch(url + path, {
        method,
        headers: { Authorization: "Bearer " + keys.serviceKey, "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
      return response.status === 204 ? null : response.json();
    };

    return {
      url,
      anonKey: keys.anonKey,
      serviceKey: keys.serviceKey,
      logPath,
      /** Where the gateway keeps stored files' bytes (objects/<id>, tmp/). */
      storageDir: join(root, "storage"),
      /** Codes "e-mailed" to the address, newest first: [{type, code, token_hash, at}]. */
      async readAuthCodes(email) {
        const codes = await admin("GET", "/admin/v1/auth-codes?email=" + encodeURIComponent(email));
        return codes.reverse();
      },
      /**
       * Scripts the next answers of a server function. spec: {json} | {events: [{data, delay_ms}|{raw}], cut_after}
       * | {body, content_type}; plus optional status, headers, times (uses before it is dropped), match (body fields).
       */
      registerFixture(name, spec) {
        return admin("POST", "/admin/v1/fixtures", { ...spec, name });
      },
      clearFixtures(name = "") {
        return admin("DELETE", "/admin/v1/fixtures?name=" + encodeURIComponent(name));
      },
      /** Requests a server function received: [{name, body, role, user_id, at}]. */
      functionCalls(name = "") {
        return admin("GET", "/admin/v1/function-calls?name=" + encodeURIComponent(name));
      },
      /** Runs the import tool on a file (as the database owner); returns what it printed. */
      importFile(subcommand, file) {
        return runImport(subcommand, file);
      },
      gatewayLog() {
        try {
          return readFileSync(logPath, "utf8");
        } catch {
          return "";
        }
      },
      async stop() {
        if (stopped) return;
        stopped = true;
        await stopChild(gateway, "SIGTERM", 5000);
        await stopChild(pg, "SIGINT", 10000);
        process.removeListener("exit", cleanupOnExit);
        rmSync(root, { recursive: true, force: true });
      },
    };
  } catch (error) {
    cleanupOnExit();
    process.removeListener("exit", cleanupOnExit);
    throw error;
  }
}
