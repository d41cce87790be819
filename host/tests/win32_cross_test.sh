#!/usr/bin/env bash
# The cross-built Windows program as a user's Windows would load it: a 64-bit GUI-subsystem
# executable importing only DLLs that every Windows 10 has (mingw's C++ runtime and winpthreads are
# linked in, not needed beside it), every imported function present in mingw-w64's import
# libraries of those DLLs, and the version resource Explorer and installers read.
#   win32_cross_test.sh <doravek.exe> <version>
set -euo pipefail
exe="$1"
version="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
objdump=x86_64-w64-mingw32-objdump
objcopy=x86_64-w64-mingw32-objcopy
fail() { echo "FAIL: $*" >&2; exit 1; }

headers="$("$objdump" -p "$exe")"
"$objdump" -f "$exe" >"$out/format.txt"
grep -q "file format pei-x86-64" "$out/format.txt" || fail "not a Win64 executable"
grep -qE "^Subsystem\s+0+2\s+\(Windows GUI\)" <<<"$headers" || fail "not a GUI-subsystem program"

system_dlls="ADVAPI32.dll KERNEL32.dll msvcrt.dll ole32.dll SHELL32.dll USER32.dll WINHTTP.dll WS2_32.dll"
imports="$(awk '/DLL Name:/ {print $3}' <<<"$headers")"
for dll in $imports; do
  grep -qiw "$dll" <<<"$system_dlls" || fail "imports $dll, which a user's Windows does not have"
done

# Each imported function by name, looked up in the import library of its DLL.
awk '/DLL Name:/ {dll=tolower($3); sub(/\.dll$/, "", dll)} /^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_]/ && dll {print dll, $3}' \
  <<<"$headers" >"$out/imports.txt"
[ -s "$out/imports.txt" ] || fail "no imported functions read"
for dll in $(awk '{print $1}' "$out/imports.txt" | sort -u); do
  lib="$(x86_64-w64-mingw32-gcc -print-file-name="lib$dll.a")"
  [ -f "$lib" ] || fail "no import library for $dll"
  x86_64-w64-mingw32-nm "$lib" 2>/dev/null | awk '$2 == "I" && $3 ~ /^__imp_/ { sub(/^__imp_/, "", $3); print $3 }' |
    sort -u >"$out/$dll.exports"
  awk -v d="$dll" '$1 == d {print $2}' "$out/imports.txt" | sort -u >"$out/$dll.imports"
  missing="$(comm -23 "$out/$dll.imports" "$out/$dll.exports")"
  [ -z "$missing" ] || fail "not exported by $dll: $missing"
done

# The strings of the linked resource, in order: each key is followed by its value.
"$objcopy" -O binary --only-section=.rsrc "$exe" "$out/rsrc.bin"
strings -el -n 2 "$out/rsrc.bin" >"$out/rsrc.txt"
value_of() { awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' "$out/rsrc.txt"; }
while IFS='=' read -r key expected; do
  actual="$(value_of "$key")"
  [ "$actual" = "$expected" ] || fail "$key is '$actual', expected '$expected'"
done <<EOF2
CompanyName=doravek
FileDescription=Doravek AI
ProductName=Doravek AI
FileVersion=$version
ProductVersion=$version
EOF2
echo "doravek.exe: GUI program, system DLLs only, imports resolved, version resource $version"
