#!/usr/bin/env bash
# Makes the office test documents with LibreOffice: every .fodt beside this script in fixtures/
# becomes a Word 97-2003 .doc and every .fods an .xlsx, in the folder given. Runs again only when the
# sources change; parallel callers wait for one another.
#   make_fixtures.sh OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$1"
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9

stamp="$(cat "$here"/fixtures/*.fodt "$here"/fixtures/*.fods "${BASH_SOURCE[0]}" | sha256sum | cut -c1-16)"
if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$stamp" ]; then exit 0; fi

command -v soffice >/dev/null || { echo "[office] LibreOffice (soffice) bulunamadı; scripts/setup.sh kurar." >&2; exit 1; }
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
convert() {
  soffice --headless --norestore "-env:UserInstallation=file://$profile" --convert-to "$1" --outdir "$out" "${@:2}" >/dev/null 2>&1
}
convert 'doc:MS Word 97' "$here"/fixtures/*.fodt
convert 'xlsx:Calc MS Excel 2007 XML' "$here"/fixtures/*.fods
for source in "$here"/fixtures/*.fodt "$here"/fixtures/*.fods; do
  base="$(basename "${source%.*}")"
  case "$source" in *.fodt) made="$out/$base.doc" ;; *) made="$out/$base.xlsx" ;; esac
  [ -s "$made" ] || { echo "[office] LibreOffice $made dosyasını üretmedi." >&2; exit 1; }
done
echo "$stamp" >"$out/.stamp"
