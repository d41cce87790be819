#!/usr/bin/env bash
# The real window under Xvfb: the host opens its main window, the web view loads the interface
# from the loopback server, the injected bridge answers through WebKit's message channel, and a
# screenshot of the window shows the rendered interface.
#   window_test.sh <doravek executable> <output folder>   (run inside xvfb-run)
set -euo pipefail
host="$1"
out="$2"
mkdir -p "$out"
runtime="$(mktemp -d)"
chmod 700 "$runtime"
log="$out/host.log"
# A fresh profile, so no session or stored state from another run changes what the window shows.
export XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" XDG_CACHE_HOME="$runtime/cache" \
  XDG_CONFIG_HOME="$runtime/config" DORAVEK_WEB_CONSOLE=1
# Containers have no user namespaces for WebKit's sandbox; the test page is our own bundle.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
"$host" >"$log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$runtime"; }
trap cleanup EXIT

for _ in $(seq 1 120); do
  grep -q "\[pencere\] yüklen" "$log" && break
  kill -0 "$pid" 2>/dev/null || { echo "host exited early"; cat "$log"; exit 1; }
  sleep 0.5
done
if ! grep -q "\[pencere\] yüklendi http://localhost:1419[9]\|\[pencere\] yüklendi http://localhost:1420[01]" "$log"; then
  echo "the page did not load"; cat "$log"; exit 1
fi
for _ in $(seq 1 80); do grep -q "\[pencere\] arayüz" "$log" && break; sleep 0.25; done
if grep -q "yüklenemedi" "$log"; then echo "the web view reported a load error"; cat "$log"; exit 1; fi
# The bridge object is in the page and its call went through WebKit's message channel and back.
grep -q "\[pencere\] köprü 0.1.8" "$log" || { echo "the bridge did not answer in the window"; cat "$log"; exit 1; }
# The interface mounted into its root element.
grep -q "\[pencere\] arayüz hazır" "$log" || { echo "the interface did not mount"; cat "$log"; exit 1; }
# The window (its inner area at the top left of the screen) shows a rendered page: light overall,
# with text and controls on it, not a blank or black area. Painting under Xvfb can lag behind the
# page, and the gate shows a bare loading line first, so the picture is taken until it shows that.
rendered=0
for _ in $(seq 1 60); do
  import -window root "$out/window.png"
  read -r mean deviation < <(convert "$out/window.png" -crop 1380x880+0+0 -colorspace Gray \
                               -format "%[fx:mean] %[fx:standard_deviation]\n" info:)
  if awk -v m="$mean" -v d="$deviation" 'BEGIN { exit !(m > 0.6 && d > 0.02) }'; then rendered=1; break; fi
  sleep 0.5
done
echo "window brightness mean $mean, deviation $deviation"
[ "$rendered" = 1 ] || { echo "the window shows no rendered page"; cat "$log"; exit 1; }
if grep -q "CONSOLE ERROR" "$log"; then echo "--- page console (for information)"; grep "CONSOLE ERROR" "$log" || true; fi
echo "screenshot: $out/window.png"
