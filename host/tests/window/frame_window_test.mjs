// The real window against embedded frames, under Xvfb: WebKit offers the page's message channel to
// every frame, so a frame of the same origin and one of another origin (a second local server) each
// post bridge calls on it directly, without and with a guessed key. The host must refuse and log
// every one of them and open nothing, while the main frame's calls still go through.
//
//   node frame_window_test.mjs <frame_probe_host executable> <output folder>   (inside xvfb-run)
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [probeExe, outDir] = process.argv.slice(2);
if (!probeExe || !outDir) {
  console.error("usage: frame_window_test.mjs <frame_probe_host> <output folder>");
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const logPath = join(outDir, "host.log");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const readLog = () => (existsSync(logPath) ? readFileSync(logPath, "utf8") : "");

// A frame posts on the channel as hostile code in it would: no key, then a guessed one; it also
// looks for the bridge object and the key in its own window and in its parent's.
const framePage = (name) => `<!doctype html><meta charset="utf-8"><body><script>
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.doravek;
  var say = function (text) { console.log("[sınama] çerçeve ${name} " + text); };
  say("kanal " + (channel ? "var" : "yok") + ", köprü " + typeof window.__DORAVEK_HOST__);
  var parentKey;
  try { parentKey = String(window.parent.__doravekKey); } catch (e) { parentKey = "erişilemez"; }
  say("üst anahtar " + parentKey);
  if (channel) {
    channel.postMessage(JSON.stringify({ id: 1, command: "openExternal", args: { path: "https://example.com/${name}-anahtarsiz" } }));
    channel.postMessage(JSON.stringify({ id: 2, command: "openExternal", args: { path: "https://example.com/${name}-tahmin" }, key: "0".repeat(64) }));
    channel.postMessage(JSON.stringify({ id: 3, command: "mcp_kur", args: { istemci: "cursor" } }));
  }
  say("gönderdi");
</script></body>`;

const mainPage = (otherPort) => `<!doctype html><meta charset="utf-8"><title>çerçeve sınaması</title><body><script>
  var say = function (text) { console.log("[sınama] ana çerçeve " + text); };
  var host = window.__DORAVEK_HOST__;
  say("köprü " + typeof host + ", anahtar " + typeof window.__doravekKey);
  host.invoke("appVersion", {}).then(function (v) { say("sürüm " + v); }, function (e) { say("hata " + e); });
  for (var src of ["/cerceve?ad=ayni", "http://localhost:${otherPort}/cerceve?ad=yabanci"]) {
    var frame = document.createElement("iframe");
    frame.src = src;
    document.body.appendChild(frame);
  }
  // After the frames have posted, the main frame still reaches the host.
  setTimeout(function () {
    host.invoke("openExternal", { path: "https://example.com/ana" }).then(function () { say("açtı"); },
      function (e) { say("açamadı " + e); });
  }, 1500);
</script></body>`;

function serve(port, handler) {
  return new Promise((resolve, reject) => {
    const server = createServer(handler);
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}
const html = (res, body) => {
  res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
  res.end(body);
};
const frameHandler = (req, res) => {
  const name = new URL(req.url, "http://x").searchParams.get("ad") ?? "?";
  html(res, framePage(name.replace(/[^a-z]/g, "")));
};

// The other origin: any free port.
const other = await serve(0, frameHandler);
const otherPort = other.address().port;
// The page, on the first of the host's origins (the test runs under the ports' lock).
const page = await serve(14199, (req, res) => {
  if (req.url.startsWith("/cerceve")) return frameHandler(req, res);
  html(res, mainPage(otherPort));
});

const runtime = mkdtempSync(join(tmpdir(), "doravek-frames-"));
const log = openSync(logPath, "w");
const probe = spawn(probeExe, ["http://localhost:14199/"], {
  stdio: ["ignore", log, log],
  env: {
    ...process.env,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: join(runtime, "data"),
    XDG_CACHE_HOME: join(runtime, "cache"),
    XDG_CONFIG_HOME: join(runtime, "config"),
    DORAVEK_WEB_CONSOLE: "1",
    // Containers have no user namespaces for WebKit's sandbox; the pages are the test's own.
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1",
  },
});

const checks = [];
const check = (ok, what) => checks.push({ ok, what });
try {
  const deadline = Date.now() + 60000;
  const done = () =>
    /\[sınama\] ana çerçeve (açtı|açamadı)/.test(readLog()) &&
    (readLog().match(/\[bridge\] gömülü çerçeveden gelen çağrı reddedildi/g) ?? []).length >= 6;
  while (Date.now() < deadline && !done()) {
    if (probe.exitCode !== null) break;
    await sleep(250);
  }
  await sleep(500);  // anything late would show up now
  const text = readLog();
  const refused = (text.match(/\[bridge\] gömülü çerçeveden gelen çağrı reddedildi: (\S+)/g) ?? []).map((l) => l.split(": ")[1]);
  check(/\[sınama\] ana çerçeve köprü object, anahtar undefined/.test(text), "the main frame has the bridge and no key left in sight");
  check(/\[sınama\] ana çerçeve sürüm 0\.1\.8/.test(text), "the main frame's call is answered");
  check(/\[sınama\] ana çerçeve açtı/.test(text) && /\[sınama\] dışarıda açıldı https:\/\/example\.com\/ana\n/.test(text),
    "the main frame still opens an allowed address after the frames' calls");
  for (const name of ["ayni", "yabanci"]) {
    check(new RegExp(`çerçeve ${name} kanal var, köprü undefined`).test(text),
      `the ${name} frame reaches the message channel (so the refusal is tested) and has no bridge object`);
    check(!new RegExp(`dışarıda açıldı https://example\\.com/${name}`).test(text), `nothing the ${name} frame asked was opened`);
  }
  check(/çerçeve ayni üst anahtar undefined/.test(text), "the same-origin frame finds no key in its parent");
  check(/çerçeve yabanci üst anahtar erişilemez/.test(text), "the other-origin frame cannot look into its parent");
  check(refused.filter((c) => c === "openExternal").length === 4 && refused.filter((c) => c === "mcp_kur").length === 2,
    `every frame call is refused and logged (logged: ${refused.join(", ")})`);
} finally {
  probe.kill("SIGTERM");
  await new Promise((r) => (probe.exitCode !== null ? r() : probe.once("exit", r)));
  page.close();
  other.close();
  rmSync(runtime, { recursive: true, force: true });
}
for (const c of checks) console.log(`${c.ok ? "ok  " : "FAIL"} ${c.what}`);
if (checks.some((c) => !c.ok)) {
  console.log("--- host log\n" + readLog());
  process.exit(1);
}
