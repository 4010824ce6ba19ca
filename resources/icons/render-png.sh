#!/usr/bin/env bash
# Renders the hicolor PNG sizes from the hand-drawn SVG. Needs rsvg-convert (librsvg2-bin).
# The PNGs are committed; run this again only after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"

id=io.github.bolthold.Bolthold
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" -f png "$id.svg" -o "${size}x${size}/$id.png"
    echo "${size}x${size}/$id.png"
done
