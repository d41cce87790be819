#!/usr/bin/env bash
# Builds everything in dependency order: the engine to WebAssembly, the interface (which bundles that
# module), then the native tree (engine, host with the interface embedded, backend, tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${DORAVEK_JOBS:-$(nproc)}"

# Debian's emscripten runs its optimiser under Node, which must find Debian's own acorn.
export NODE_PATH=/usr/share/nodejs
echo "[build] motor (WebAssembly)"
emcmake cmake -S "$root" -B "$root/build-wasm" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-wasm" -j "$jobs" >/dev/null
mkdir -p "$root/ui/src/engine/wasm"
cp "$root/build-wasm/engine/engine.mjs" "$root/build-wasm/engine/engine.wasm" "$root/ui/src/engine/wasm/"

echo "[build] arayüz"
(cd "$root/ui" && npx tsc --noEmit && npx vite build --logLevel warn)

echo "[build] yerel ağaç"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORAVEK_WINDOWS_BUILD="$root/build-windows" >/dev/null
cmake --build "$root/build" -j "$jobs" >"$root/build/build.log" 2>&1 || {
  grep -E -A5 "error|Error" "$root/build/build.log" | head -80
  exit 1
}

# The Windows program (doravek.exe) and its test programs, cross-built with mingw-w64; the native
# tree's tests check them. The compressed interface comes from the native tree. ./run, which only
# starts the Linux window, leaves it out.
[ "${DORAVEK_BUILD_WINDOWS:-1}" = 1 ] || exit 0
echo "[build] Windows programı (mingw-w64)"
mkdir -p "$root/build-windows"
cmake -S "$root" -B "$root/build-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDORAVEK_NATIVE_HOST_BUILD="$root/build/host" >/dev/null
cmake --build "$root/build-windows" -j "$jobs" >"$root/build-windows/build.log" 2>&1 || {
  grep -E -A5 "error|Error" "$root/build-windows/build.log" | head -80
  exit 1
}
