// The desktop window's cold start: process start to the page's first contentful paint, for the
// real host (its interface, loaded from its own loopback server) and for a bare WebKitGTK window of
// the same size loading a one-line page (bench/bare_window.c), taking turns in the same run. Each
// start uses a fresh profile (no web cache, no stored state). The host reports its paint through
// its diagnostics (DORAVEK_WEB_CONSOLE=1), the bare window on its own. Also reported: the host's
// load event and the moment its interface has mounted.
// Run under the e2e lock and a display, e.g.
//   flock /tmp/doravek-e2e.lock xvfb-run -a -s "-screen 0 1600x1000x24" \
//     node bench/cold_start_bench.mjs build/host/doravek build/bench/bare_window [runs]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [hostExe, bareExe, runsText] = process.argv.slice(2);
if (!hostExe || !bareExe) {
  console.error("usage: cold_start_bench.mjs <doravek> <bare_window> [runs]");
  process.exit(2);
}
const runs = Number(runsText ?? 5);

// Starts `exe`, returns the milliseconds from spawn to each watched line's first appearance (the
// paint line carries its own absolute time), then ends the process.
function start(exe, watch) {
  const profile = mkdtempSync(join(tmpdir(), "doravek-cold-"));
  const env = {
    ...process.env,
    XDG_RUNTIME_DIR: profile,
    XDG_DATA_HOME: join(profile, "data"),
    XDG_CACHE_HOME: join(profile, "cache"),
    XDG_CONFIG_HOME: join(profile, "config"),
    DORAVEK_WEB_CONSOLE: "1",
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: "1",
  };
  const spawnedAt = Date.now();
  const child = spawn(exe, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  const seen = {};
  return new Promise((resolve) => {
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      const done = () => {
        // WebKit's helper processes may still be writing their caches for a moment.
        rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
        resolve(seen);
      };
      if (child.exitCode !== null || child.signalCode !== null) return done();
      child.once("exit", done);
      child.kill("SIGKILL");
    };
    const timer = setTimeout(finish, 60_000);
    let buffer = "";
    const onData = (chunk) => {
      buffer += chunk.toString();
      for (const [name, pattern] of Object.entries(watch)) {
        if (seen[name] !== undefined) continue;
        const m = buffer.match(pattern);
        if (m) seen[name] = Math.round(m[1] ? Number(m[1]) - spawnedAt : Date.now() - spawnedAt);
      }
      if (Object.keys(watch).every((name) => seen[name] !== undefined)) finish();
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.once("exit", finish);
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const host = { paint: [], load: [], ready: [] };
const bare = { paint: [] };
for (let i = 0; i < runs; ++i) {
  const b = await start(bareExe, { paint: /\[bare\] ilk boyama ([\d.]+)/ });
  const h = await start(hostExe, {
    paint: /\[pencere\] ilk boyama ([\d.]+)/,
    load: /\[pencere\] yüklendi()/,
    ready: /\[pencere\] arayüz hazır()/,
  });
  bare.paint.push(b.paint);
  for (const k of Object.keys(host)) host[k].push(h[k]);
  console.log(`run ${i + 1}: bare paint ${b.paint} ms; host paint ${h.paint} ms, load ${h.load} ms, interface ${h.ready} ms`);
}
console.log(`\nmedian of ${runs}: bare window first paint ${median(bare.paint)} ms`);
console.log(`host: first paint ${median(host.paint)} ms, load event ${median(host.load)} ms, interface mounted ${median(host.ready)} ms`);
console.log(`host / bare window, first paint: ${(median(host.paint) / median(bare.paint)).toFixed(2)}x`);
