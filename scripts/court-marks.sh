#!/usr/bin/env bash
# Renders the court marks served as PNG from their SVG sources (ui/court-marks/*.svg).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for svg in "$root"/ui/court-marks/*.svg; do
  name="$(basename "$svg" .svg)"
  convert -background none -density 192 "$svg" -resize 64x64 "$root/ui/public/courts/$name.png"
done
