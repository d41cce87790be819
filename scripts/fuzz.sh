#!/usr/bin/env bash
# Builds the engine's libFuzzer targets with clang and runs each for a while (default 60 s):
#   scripts/fuzz.sh [seconds] [target-name-pattern]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
pattern="${2:-}"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDORAVEK_FUZZ=ON -DDORAVEK_BUILD_HOST=OFF -DDORAVEK_BUILD_BACKEND=OFF -DDORAVEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" -j "$(nproc)" >/dev/null
for target in "$root"/build-fuzz/engine/*_fuzz; do
  [[ -z "$pattern" || "$target" == *"$pattern"* ]] || continue
  corpus="$root/build-fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  echo "[fuzz] $(basename "$target") ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus"
done
