#!/usr/bin/env bash
# Fetches and unpacks Debian source packages (with Debian's patches applied) into a folder, for the
# libraries Debian builds for Linux only (the Windows host cross-builds them). A private apt state
# under the folder holds the deb-src list, so the system's apt configuration stays as it is. Each
# package ends up as <folder>/<package>; one already there is kept, so later runs fetch nothing.
#   debian-sources.sh <folder> <package>...
set -euo pipefail
dest="$1"
shift
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"

missing=()
for package in "$@"; do [ -d "$dest/$package" ] || missing+=("$package"); done
((${#missing[@]})) || exit 0

command -v dpkg-source >/dev/null || { echo "[kaynak] dpkg-source gerekli (dpkg-dev paketi)." >&2; exit 1; }

# The binary mirror's host and suites, taken from the system's own list, with Types deb-src.
state="$dest/.apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
if [ ! -s "$state/sources.list" ]; then
  mirror="$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | awk '{print $2}')"
  [ -n "$mirror" ] || mirror="$(grep -h -m1 -E '^deb +http' /etc/apt/sources.list 2>/dev/null | awk '{print $2}')"
  [ -n "$mirror" ] || mirror="http://deb.debian.org/debian"
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  echo "deb-src $mirror $codename main" >"$state/sources.list"
fi
apt_options=(-o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/none"
             -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o "Debug::NoLocking=1"
             -o "APT::Sandbox::User=root" -qq)
if ! ls "$state/lists/"*Sources* >/dev/null 2>&1; then
  echo "[kaynak] Debian kaynak listesi alınıyor"
  apt-get "${apt_options[@]}" update >/dev/null
fi

work="$state/unpack"
for package in "${missing[@]}"; do
  echo "[kaynak] $package indiriliyor"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only "$package" >/dev/null &&
     dpkg-source -x --no-check ./*.dsc unpacked >/dev/null)
  mv "$work/unpacked" "$dest/$package"
done
rm -rf "$work"
