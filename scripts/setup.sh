#!/usr/bin/env bash
# Installs what the project needs and is missing: Debian packages with apt-get, the interface's npm
# packages with npm ci. Safe to run again; it does nothing when everything is there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

debian_packages=(
  cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  emscripten node-acorn
  libwebkit2gtk-4.1-dev libgtk-3-dev libcpp-httplib-dev nlohmann-json3-dev librapidxml-dev
  libbrotli-dev brotli libsodium-dev libcurl4-openssl-dev libssl-dev
  postgresql libpq-dev curl
  chromium fonts-noto-core xvfb xauth imagemagick
  clang-14 libfuzzer-14-dev g++-mingw-w64-x86-64-posix dpkg-dev
  libreoffice-writer-nogui libreoffice-calc-nogui libzip-dev
  zip python3 poppler-utils tesseract-ocr
)
# Wine runs the Windows program's tests; a run that builds no Windows program (./run) needs none.
[ "${DORAVEK_BUILD_WINDOWS:-1}" = 0 ] || debian_packages+=(wine wine64)

missing=()
for package in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "[setup] Debian paketleri kuruluyor: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

command -v node >/dev/null || { echo "[setup] Node.js 20 gerekli (node bulunamadı)." >&2; exit 1; }

# npm ci only when the lock file changed since the last install.
stamp="$root/ui/node_modules/.doravek-lock"
if ! cmp -s "$root/ui/package-lock.json" "$stamp" 2>/dev/null; then
  echo "[setup] npm paketleri kuruluyor"
  (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$root/ui/package-lock.json" "$stamp"
fi
