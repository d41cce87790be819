#!/usr/bin/env bash
# The Windows pieces built with Debian's mingw-w64 cross compiler: the Win32 single instance (named
# mutex, message-only receiver, WM_COPYDATA) linked into a small console program together with the
# executable's version resource, and the WebView2 platform file. Wine is not part of the machine,
# so nothing here runs on Windows; the test keeps these sources compiling and linking and reads the
# linked version resource back.
#   win32_cross_test.sh <repo root> <configured .rc> <folder holding nlohmann/> <output folder> <version>
set -euo pipefail
root="$1"
rc="$2"
header_only="$3"
out="$4"
version="$5"
cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
objcopy=x86_64-w64-mingw32-objcopy
objdump=x86_64-w64-mingw32-objdump
rm -rf "$out"
mkdir -p "$out"

flags=(-std=c++20 -Wall -Wextra -Werror -O1
       -I"$root/host/include" -I"$root/engine/include" -I"$root/host/win32" -isystem "$header_only")
shared=("$root/host/src/single_instance_win32.cpp" "$root/host/src/single_instance_payload.cpp"
        "$root/engine/src/text/utf.cpp")

fail() { echo "FAIL: $*" >&2; exit 1; }

# The platform file cannot be linked alone (the host's core is not cross-built), so each Win32
# function it imports is looked up in mingw-w64's import libraries instead.
nm=x86_64-w64-mingw32-nm
win32_exports="$(for lib in kernel32 user32 shell32 gdi32; do "$nm" "$("$cxx" -print-file-name="lib$lib.a")"; done |
                 awk '$2 == "I" && $3 ~ /^__imp_/ { print $3 }' | sort -u)"
[ -n "$win32_exports" ] || fail "mingw-w64's Win32 import libraries not found"
for source in "$root"/host/src/platform/wv2/*.cpp; do
  [ -e "$source" ] || continue
  object="$out/$(basename "$source" .cpp).o"
  "$cxx" "${flags[@]}" -I"$root/host/src" -c "$source" -o "$object"
  for symbol in $("$nm" -u "$object" | awk '$2 ~ /^__imp_/ { print $2 }'); do
    grep -qx "$symbol" <<<"$win32_exports" || fail "$(basename "$source") imports $symbol, which Windows does not export"
  done
done

"$windres" -O coff -i "$rc" -o "$out/version.o"
"$cxx" "${flags[@]}" -static "$root/host/tests/win32/single_instance_probe.cpp" "${shared[@]}" "$out/version.o" \
  -o "$out/single_instance_probe.exe" -luser32 -lshell32

"$objdump" -f "$out/single_instance_probe.exe" | grep -q "file format pei-x86-64" || fail "not a Win64 executable"
imports="$("$objdump" -p "$out/single_instance_probe.exe" | awk '/DLL Name:/ {print $3}')"
for dll in KERNEL32.dll USER32.dll; do
  grep -qx "$dll" <<<"$imports" || fail "$dll not imported: $imports"
done

# The strings of the linked resource, in order: each key is followed by its value.
"$objcopy" -O binary --only-section=.rsrc "$out/single_instance_probe.exe" "$out/rsrc.bin"
strings -el -n 2 "$out/rsrc.bin" >"$out/rsrc.txt"
value_of() { awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' "$out/rsrc.txt"; }
while IFS='=' read -r key expected; do
  actual="$(value_of "$key")"
  [ "$actual" = "$expected" ] || fail "$key is '$actual', expected '$expected'"
done <<EOF
CompanyName=doravek
FileDescription=Doravek AI
ProductName=Doravek AI
FileVersion=$version
ProductVersion=$version
EOF

# The numeric versions, which Explorer and installers compare, read back from the compiled resource.
"$windres" -i "$rc" -O res -o "$out/version.res"
"$windres" -i "$out/version.res" -O rc >"$out/version.readback.rc"
numeric="${version//./, }, 0"
for field in FILEVERSION PRODUCTVERSION; do
  grep -q "^ *$field $numeric\$" "$out/version.readback.rc" || fail "$field is not $numeric: $(cat "$out/version.readback.rc")"
done
echo "Win32 single instance, WebView2 platform and version resource cross-built"
