// The real window with a signed-in user, under Xvfb: a throwaway local backend holds a confirmed
// account, the lawyer types its e-mail address and password into the sign-in form through the X
// server, as at a keyboard, and the window shows the application frame. The first-run notice is
// answered with the Enter key the same way, and the frame is shot. Then the calculators are opened
// with a click, and their date fields must read in Turkish order (DD.MM.YYYY), as read back from
// the screenshot by OCR: the web view draws them itself, out of the page's reach.
//
//   node signed_in_window_test.mjs <doravek executable> <output folder> <backend port>
//   (inside xvfb-run; the port is the one the host's content-security policy and the built
//   interface name for the local backend)
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const [hostExe, outDir, portText] = process.argv.slice(2);
if (!hostExe || !outDir || !portText) {
  console.error("usage: signed_in_window_test.mjs <doravek> <output folder> <backend port>");
  process.exit(2);
}
const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const { startLocalBackend } = await import(join(repo, "backend/testing/local-backend.mjs"));

mkdirSync(outDir, { recursive: true });
const logPath = join(outDir, "host.log");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const readLog = () => (existsSync(logPath) ? readFileSync(logPath, "utf8") : "");

function fail(message) {
  console.error(message);
  console.error("--- host log\n" + readLog());
  throw new Error(message);
}

async function waitForLog(pattern, what, timeoutMs, host) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (pattern.test(readLog())) return;
    if (host.exitCode !== null) fail(`the host exited (${host.exitCode}) before ${what}`);
    await sleep(250);
  }
  fail(`timed out waiting for ${what} (the built interface must use the local backend at port ${portText})`);
}

async function call(url, init) {
  const response = await fetch(url, init);
  const body = await response.text();
  if (!response.ok) throw new Error(`${init?.method ?? "GET"} ${url}: ${response.status} ${body}`);
  return JSON.parse(body);
}

// Real key presses through the X server's test extension: nothing in the page is scripted. Each
// item is a character to type or a key name ("Tab", "Return").
function pressKeys(keys) {
  const script = `
import ctypes, json, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6"); t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p; x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XStringToKeysym.argtypes = [ctypes.c_char_p]; x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]; x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]; x.XKeycodeToKeysym.restype = ctypes.c_ulong
x.XFlush.argtypes = [ctypes.c_void_p]; x.XCloseDisplay.argtypes = [ctypes.c_void_p]
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
d = x.XOpenDisplay(None)
if not d: raise SystemExit("no X display")
t.XTestFakeMotionEvent(d, -1, 700, 450, 0)
names = {"@": "at", ".": "period", "-": "minus", "_": "underscore"}
shift = x.XKeysymToKeycode(d, x.XStringToKeysym(b"Shift_L"))
for key in json.loads(sys.argv[1]):
    sym = x.XStringToKeysym(names.get(key, key).encode())
    code = x.XKeysymToKeycode(d, sym)
    if not sym or not code: raise SystemExit("no key for " + key)
    shifted = x.XKeycodeToKeysym(d, code, 0) != sym
    if shifted: t.XTestFakeKeyEvent(d, shift, 1, 0)
    t.XTestFakeKeyEvent(d, code, 1, 20); t.XTestFakeKeyEvent(d, code, 0, 20)
    if shifted: t.XTestFakeKeyEvent(d, shift, 0, 0)
    x.XFlush(d)
x.XCloseDisplay(d)
`;
  execFileSync("python3", ["-c", script, JSON.stringify(keys)], { stdio: "inherit" });
}

// A real click through the X server at window coordinates.
function click(x, y) {
  const script = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6"); t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p; x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XFlush.argtypes = [ctypes.c_void_p]; x.XCloseDisplay.argtypes = [ctypes.c_void_p]
t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
d = x.XOpenDisplay(None)
if not d: raise SystemExit("no X display")
t.XTestFakeMotionEvent(d, -1, int(sys.argv[1]), int(sys.argv[2]), 0)
t.XTestFakeButtonEvent(d, 1, 1, 20); t.XTestFakeButtonEvent(d, 1, 0, 20)
x.XFlush(d); x.XCloseDisplay(d)
`;
  execFileSync("python3", ["-c", script, String(x), String(y)], { stdio: "inherit" });
}

// The text on a screenshot, read by Tesseract (enlarged first: the fields' digits are small).
function readText(path) {
  const enlarged = path.replace(/\.png$/, "-ocr.png");
  execFileSync("convert", [path, "-colorspace", "Gray", "-resize", "300%", enlarged]);
  return execFileSync("tesseract", [enlarged, "stdout", "--psm", "11"], { stdio: ["ignore", "pipe", "ignore"] }).toString();
}

// The window's inner area sits at the top left of the screen (no window manager under Xvfb).
function shoot(name) {
  const path = join(outDir, name);
  execFileSync("import", ["-window", "root", "-crop", "1380x880+0+0", "+repage", path]);
  const [mean, deviation] = execFileSync("convert", [path, "-colorspace", "Gray", "-format", "%[fx:mean] %[fx:standard_deviation]", "info:"])
    .toString()
    .trim()
    .split(" ")
    .map(Number);
  console.log(`${name}: brightness mean ${mean.toFixed(3)}, deviation ${deviation.toFixed(3)}`);
  return { path, mean, deviation };
}

const backend = await startLocalBackend({ port: Number(portText) });
const profile = mkdtempSync(join(tmpdir(), "doravek-window-"));
let host = null;
try {
  const email = "ayse.yilmaz@ornek-buro.com.tr";
  // Only keys of the X server's default US layout can be typed.
  const password = "Dilekce2026";
  await call(`${backend.url}/auth/v1/admin/users`, {
    method: "POST",
    headers: { Authorization: `Bearer ${backend.serviceKey}`, apikey: backend.serviceKey, "Content-Type": "application/json" },
    body: JSON.stringify({ email, password, email_confirm: true, user_metadata: { full_name: "Ayşe Yılmaz" } }),
  });
  // A fresh profile: no session, stored view or accepted notice from an earlier run.
  const runtime = join(profile, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  chmodSync(runtime, 0o700);
  const env = {
    ...process.env,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: join(profile, "data"),
    XDG_CACHE_HOME: join(profile, "cache"),
    XDG_CONFIG_HOME: join(profile, "config"),
    DORAVEK_WEB_CONSOLE: "1",
    // Containers have no user namespaces for WebKit's sandbox; the page is our own bundle.
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1",
  };
  const { openSync, closeSync } = await import("node:fs");
  const log = openSync(logPath, "w");
  host = spawn(hostExe, [], { env, stdio: ["ignore", log, log] });
  closeSync(log);

  await waitForLog(/\[pencere\] yüklendi http:\/\/localhost:14(199|200|201)\//, "the page load", 60_000, host);
  if (/yüklenemedi/.test(readLog())) fail("the web view reported a load error");
  // Painting under Xvfb may lag behind the page's own progress: wait for the picture itself.
  const settle = async (name, done, what) => {
    const deadline = Date.now() + 30_000;
    for (;;) {
      await sleep(1000);
      const shot = shoot(name);
      if (done(shot)) return shot;
      if (Date.now() > deadline) fail(what);
    }
  };
  // The sign-in form on a light page; the first Tab reaches its e-mail field.
  await settle("sign-in.png", (s) => s.deviation > 0.02 && s.mean > 0.8, "the sign-in form never appeared");
  pressKeys(["Tab", ...email, "Tab", ...password, "Return"]);
  await waitForLog(/\[App\] çerçeve açıldı/, "the signed-in frame", 60_000, host);
  // The first-run notice over the frame: a dimmed window with the light dialog on it.
  const withNotice = await settle("signed-in-first-run.png", (s) => s.deviation > 0.05 && s.mean < 0.8,
    "the frame with its first-run notice never appeared");
  pressKeys(["Return"]);
  // Once the notice is answered the frame is light again.
  const frame = await settle("signed-in-frame.png", (s) => s.deviation > 0.03 && s.mean > withNotice.mean + 0.1,
    "the first-run notice did not close on Enter");
  // The calculators, from the sidebar entry "Süre hesaplayıcı" (left column, first entry below
  // "Yeni"). Their date fields start filled; the web view must write them day first.
  click(100, 133);
  const dayFirst = /\b\d{2}\.\d{2}\.\d{4}\b/;
  const monthFirst = /\b\d{1,2}\/\d{1,2}\/\d{4}\b/;
  let seen = "";
  await settle("calculators.png", (s) => {
    seen = readText(s.path);
    // The one-time feedback prompt may come up over the screen by now; Escape dismisses it.
    if (/buldunuz/.test(seen)) pressKeys(["Escape"]);
    return dayFirst.test(seen) || monthFirst.test(seen);
  }, "no date field could be read on the calculators screen");
  if (monthFirst.test(seen) || !dayFirst.test(seen))
    fail("the calculators' date fields are not in Turkish order:\n" + seen);
  console.log(`calculators: date fields read ${seen.match(dayFirst)[0]}`);
  const errors = readLog().split("\n").filter((line) => line.includes("CONSOLE ERROR"));
  if (errors.length) console.log("--- page console errors (for information)\n" + errors.join("\n"));
  console.log(`screenshot: ${frame.path}`);
} finally {
  if (host && host.exitCode === null) {
    host.kill("SIGTERM");
    await Promise.race([new Promise((r) => host.once("exit", r)), sleep(5000)]);
    if (host.exitCode === null) host.kill("SIGKILL");
  }
  await backend.stop();
  rmSync(profile, { recursive: true, force: true });
}
