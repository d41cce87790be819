#!/usr/bin/env bash
# The real window under Xvfb: the host opens its main window, the web view loads the interface
# from the loopback server, the injected bridge answers through WebKit's message channel, and a
# screenshot of the screen shows the interface, not an error page.
#   window_test.sh <doravek executable> <output folder>   (run inside xvfb-run)
set -euo pipefail
host="$1"
out="$2"
mkdir -p "$out"
runtime="$(mktemp -d)"
chmod 700 "$runtime"
log="$out/host.log"
export XDG_RUNTIME_DIR="$runtime" DORAVEK_WEB_CONSOLE=1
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
for _ in $(seq 1 40); do grep -q "\[pencere\] köprü" "$log" && break; sleep 0.25; done
# The bridge object is in the page and its call went through WebKit's message channel and back.
grep -q "\[pencere\] köprü 0.1.8" "$log" || { echo "the bridge did not answer in the window"; cat "$log"; exit 1; }
sleep 3  # let the interface render
import -window root "$out/window.png"

# The interface paints its warm background (#f6f4ef) over the window; WebKit's load-error page
# and an empty window do not. Count those pixels.
share=$(convert "$out/window.png" -fill black +opaque "#f6f4ef" -fill white -opaque "#f6f4ef" \
          -format "%[fx:mean]" info:)
echo "interface background share: $share"
awk -v s="$share" 'BEGIN { exit !(s > 0.3) }' || { echo "the screen does not show the interface"; cat "$log"; exit 1; }
if grep -q "CONSOLE ERROR\|yüklenemedi" "$log"; then echo "--- page console (for information)"; grep "CONSOLE\|yüklenemedi" "$log" || true; fi
echo "screenshot: $out/window.png"
