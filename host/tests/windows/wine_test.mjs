// The Windows build run under Wine (Debian's wine64; headless, its prefix in the build folder):
// the host's unit tests and the Windows-only tests as Windows programs; doravek.exe in its stdio
// mode serving the embedded interface on the loopback port and answering the bridge; a second
// doravek.exe forwarding its deep link to the first through WM_COPYDATA and exiting 0; and the
// connector configurator writing, backing up and removing entries in the Wine user's profile.
// The web view itself (Edge WebView2) does not run under Wine; see runtime_test.cpp.
//   node wine_test.mjs <build-windows folder>
import { spawn, spawnSync } from "node:child_process";
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import assert from "node:assert/strict";

const build = resolve(process.argv[2]);
const skip = (why) => {
  console.log(`SKIP: ${why}`);
  process.exit(77);
};
const has = (program) => spawnSync("sh", ["-c", `command -v ${program}`], { stdio: "ignore" }).status === 0;
const wine = ["wine", "wine64"].find(has);
if (!wine || !has("wineserver") || !has("wineboot"))
  skip("Wine is not installed (Debian packages wine, wine64; scripts/setup.sh installs them)");

const prefix = join(build, "wine-prefix");
const env = { ...process.env, WINEPREFIX: prefix, WINEDEBUG: "-all", WINEDLLOVERRIDES: "mscoree,mshtml=" };
// Headless: no display. (Wine keeps the Unix HOME to itself; the programs see a Windows profile.)
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;

// Wine's own processes (the server, services.exe, explorer.exe) outlive the program that started
// them and inherit its standard streams: a pipe to them would stay open long after the program
// ended. So programs write to files, and only their exit is awaited.
const outputs = mkdtempSync(join(tmpdir(), "doravek-wine-"));
let runs = 0;
function run(args, { timeout = 120, env: extra = {}, program = wine } = {}) {
  const out = join(outputs, `${++runs}.out`);
  const err = join(outputs, `${runs}.err`);
  const fds = [openSync(out, "w"), openSync(err, "w")];
  const child = spawn(program, args, { env: { ...env, ...extra }, stdio: ["ignore", ...fds] });
  fds.forEach(closeSync);
  return new Promise((done, fail) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      fail(new Error(`${[program, ...args].join(" ")} still running after ${timeout} s`));
    }, timeout * 1000);
    child.on("error", (error) => (clearTimeout(timer), fail(error)));
    child.on("exit", (status, signal) => {
      clearTimeout(timer);
      done({ status, signal, stdout: readFileSync(out, "utf8"), stderr: readFileSync(err, "utf8") });
    });
  });
}
const wineserver = (...args) => spawnSync("wineserver", args, { env, stdio: "ignore", timeout: 30000 });

// Every step is bounded: one that runs over its time fails under its own name.
const failures = [];
async function step(name, seconds, body) {
  const started = Date.now();
  console.log(`...  ${name}`);
  let timer;
  try {
    await Promise.race([
      body(),
      new Promise((_, fail) => (timer = setTimeout(() => fail(new Error(`took longer than ${seconds} s`)), seconds * 1000))),
    ]);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)\n${error.stack || error}`);
  } finally {
    clearTimeout(timer);
  }
}
function finish() {
  rmSync(outputs, { recursive: true, force: true });
  if (failures.length) console.log(`${failures.length} failed: ${failures.join(", ")}`);
  process.exit(failures.length ? 1 : 0);
}

// One server for the whole run (started here, its streams closed), so each program starts in
// about a second; a server left by an earlier run in this prefix is ended first.
wineserver("-k");
mkdirSync(prefix, { recursive: true });
spawn("wineserver", ["-p"], { env, stdio: "ignore", detached: true }).unref();
// However the run ends, the server (persistent until told) and the programs still in it end too.
process.on("exit", () => wineserver("-k"));
// Creating the prefix takes about a minute once; it stays in the build folder for later runs (Wine
// brings it up to date itself when Wine changes).
let booted = null;
try {
  const boot = existsSync(join(prefix, "system.reg")) ? { status: 0, stderr: "" } : await run(["-u"], { program: "wineboot", timeout: 300 });
  const probe = boot.status === 0 && (await run(["cmd", "/c", "exit 0"], { timeout: 120 }));
  booted = probe?.status === 0 ? null : `${boot.stderr} ${probe?.stderr ?? ""}`;
} catch (error) {
  booted = String(error.message);
}
if (booted !== null) {
  skip(`Wine cannot start here: ${booted.trim().split("\n").slice(-3).join(" ")}`);
}
console.log("Wine is ready");

const exe = (relative) => join(build, relative);

await step("host unit tests as a Windows program", 240, async () => {
  const r = await run([exe("host/tests/host_unit_tests.exe")], { timeout: 230 });
  assert.equal(r.status, 0, r.stdout.slice(-4000) + r.stderr.slice(-2000));
});

await step("runtime discovery and command-line quoting as a Windows program", 120, async () => {
  const r = await run([exe("host/tests/windows/host_windows_tests.exe")], { timeout: 110 });
  assert.equal(r.status, 0, r.stdout.slice(-4000) + r.stderr.slice(-2000));
});

// doravek.exe in its stdio mode: one JSON line per bridge message.
function startHost() {
  const child = spawn(wine, [exe("host/doravek.exe")], { env: { ...env, DORAVEK_BRIDGE_STDIO: "1" }, stdio: ["pipe", "pipe", "ignore"] });
  const lines = [];
  const waiters = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      return;
    }
    lines.push(message);
    for (const w of [...waiters]) if (w.match(message)) waiters.splice(waiters.indexOf(w), 1), w.resolve(message);
  });
  const next = (match, seconds = 60) =>
    new Promise((resolve, reject) => {
      const found = lines.find(match);
      if (found) return resolve(found);
      const timer = setTimeout(() => reject(new Error(`no such message within ${seconds} s: ${JSON.stringify(lines)}`)), seconds * 1000);
      waiters.push({ match, resolve: (m) => (clearTimeout(timer), resolve(m)) });
    });
  const send = (message) => child.stdin.write(JSON.stringify({ origin: "http://localhost:14199", window: "main", ...message }) + "\n");
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  return { child, next, send, exited };
}

const host = startHost();
let ready;
await step("doravek.exe starts in stdio mode", 130, async () => {
  ready = await host.next((m) => m.ready, 120);
  assert.equal(ready.url, `http://localhost:${ready.port}`);
  assert.ok([14199, 14200, 14201].includes(ready.port));
});

if (ready) {
  const base = `http://127.0.0.1:${ready.port}`;
  await step("the loopback server serves the embedded interface", 60, async () => {
    const first = await fetch(`${base}/`);
    assert.equal(first.status, 200);
    assert.equal(first.headers.get("content-type"), "text/html");
    const page = await first.text();
    const policy = first.headers.get("content-security-policy");
    const styleNonce = /style-src[^;]*'nonce-([^']+)'/.exec(policy)?.[1];
    assert.ok(styleNonce, policy);
    assert.ok(page.includes(`nonce="${styleNonce}"`), "the page's style element carries the header's nonce");
    const second = await fetch(`${base}/index.html`);
    assert.notEqual(/style-src[^;]*'nonce-([^']+)'/.exec(second.headers.get("content-security-policy"))?.[1], styleNonce);

    const script = /src="(\/assets\/index-[^"]+\.js)"/.exec(page)?.[1];
    assert.ok(script, "the entry page names its main script");
    const js = await fetch(`${base}${script}?v=1`);
    assert.equal(js.headers.get("content-type"), "text/javascript");
    assert.equal(js.headers.get("content-security-policy"), null);
    assert.ok((await js.text()).length > 1000);

    const fallback = await fetch(`${base}/yukle`);
    assert.equal(fallback.headers.get("content-type"), "text/html");
    assert.ok(fallback.headers.get("content-security-policy"));
    const missing = await fetch(`${base}/assets/eksik.js`);
    assert.equal(missing.headers.get("content-type"), "text/javascript");
    assert.ok(missing.headers.get("content-security-policy"), "the entry page came back in its place");

    const font = await fetch(`${base}/fonts/noto%2Dsans%2Dtr.ttf`);
    assert.equal(font.status, 200);
    assert.equal(font.headers.get("content-type"), "font/ttf");
  });

  await step("the bridge answers over stdio", 60, async () => {
    host.send({ id: 1, command: "appVersion", args: {} });
    assert.deepEqual(await host.next((m) => m.id === 1), { id: 1, ok: true, value: "0.1.8" });
    host.send({ id: 2, command: "appVersion", args: {}, origin: "http://localhost:9999" });
    assert.equal((await host.next((m) => m.id === 2)).ok, false);
  });

  await step("a second doravek.exe forwards its deep link and exits 0", 90, async () => {
    host.send({ id: 3, command: "listenHostEvent", args: { event: "new-deep-link", target: { kind: "Any" }, handler: 77 } });
    assert.equal((await host.next((m) => m.id === 3)).ok, true);
    const link = "doravek://callback?code=ğüş%20İ&state=1";
    const second = await run([exe("host/doravek.exe"), link], { timeout: 60 });
    assert.equal(second.status, 0, second.stderr);
    const event = await host.next((m) => m.callback === 77, 30);
    assert.deepEqual(event.payload.payload ?? event.payload, [link]);
    host.send({ id: 4, command: "currentDeepLinks", args: {} });
    assert.deepEqual((await host.next((m) => m.id === 4)).value, [link]);
  });
}
host.child.stdin.end();
await Promise.race([host.exited, new Promise((r) => setTimeout(r, 15000))]);
host.child.kill("SIGKILL");

await step("the configurator writes, backs up and removes entries in the Wine user's profile", 120, async () => {
  const tool = exe("host/mcp_kurulum/mcp_kurulum_tool.exe");
  const user = process.env.USER || "root";
  const profile = join(prefix, "drive_c", "users", user);
  const cursor = join(profile, ".cursor", "mcp.json");
  const claude = join(profile, "AppData", "Roaming", "Claude", "claude_desktop_config.json");
  rmSync(join(profile, ".cursor"), { recursive: true, force: true });
  rmSync(join(profile, "AppData", "Roaming", "Claude"), { recursive: true, force: true });
  mkdirSync(join(profile, "AppData", "Roaming", "Claude"), { recursive: true });
  writeFileSync(claude, '{\n  // kullanıcının ayarı\n  "theme": "dark"\n}\n');

  const call = async (...args) => {
    const r = await run([tool, ...args], { timeout: 30 });
    assert.equal(r.status, 0, r.stderr);
    return r.stdout.trim() ? JSON.parse(r.stdout) : null;
  };
  const url = "https://mcp.doravek.ai/k/abc";
  await call("mcp_kur", JSON.stringify({ id: "cursor", url }));
  await call("mcp_kur", JSON.stringify({ id: "claude-desktop", url }));
  assert.deepEqual(JSON.parse(readFileSync(cursor, "utf8")), { mcpServers: { doravek: { url } } });
  const written = JSON.parse(readFileSync(claude, "utf8"));
  assert.equal(written.theme, "dark");
  assert.deepEqual(written.mcpServers.doravek, { command: "npx", args: ["-y", "mcp-remote", url] });
  assert.ok(readFileSync(claude + ".doravek-yedek", "utf8").includes("kullanıcının ayarı"), "the backup holds the former file");

  const status = await call("mcp_istemcileri");
  const byId = Object.fromEntries(status.map((s) => [s.id, s]));
  assert.equal(byId.cursor.kurulu, true);
  assert.equal(byId.cursor.yol, "C:\\users\\" + user + "\\.cursor/mcp.json");
  assert.equal(byId["claude-desktop"].yol, "C:\\users\\" + user + "\\AppData\\Roaming\\Claude\\claude_desktop_config.json");

  await call("mcp_kaldir", JSON.stringify({ id: "cursor" }));
  assert.deepEqual(JSON.parse(readFileSync(cursor, "utf8")), { mcpServers: {} });
  assert.ok(existsSync(cursor + ".doravek-yedek"));
  assert.equal((await call("mcp_istemcileri")).find((s) => s.id === "cursor").kurulu, false);
});

finish();
