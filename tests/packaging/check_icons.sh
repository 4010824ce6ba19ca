#!/usr/bin/env bash
# The committed icons: one PNG per hicolor size, each exactly that size and with transparency,
# and the scalable SVG drawn on a square.
# Usage: check_icons.sh ICONS-DIR APP-ID SIZE...
set -euo pipefail

icons=$1
id=$2
shift 2
command -v identify >/dev/null || { echo "FAIL: identify (ImageMagick) is not installed" >&2; exit 1; }

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

for size in "$@"; do
    png="$icons/${size}x${size}/$id.png"
    if [ ! -f "$png" ]; then
        fail "missing $png"
        continue
    fi
    read -r format width height alpha < <(identify -format '%m %w %h %A\n' "$png" | head -n1)
    [ "$format" = PNG ] || fail "$png is $format, not PNG"
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "$png is ${width}x${height}, not ${size}x${size}"
    fi
    case "$alpha" in
        [Tt]rue | [Bb]lend) ;;
        *) fail "$png has no alpha channel" ;;
    esac
done

# Every rendered size has its place in the list, so none is left uninstalled.
for dir in "$icons"/*x*/; do
    size=$(basename "$dir")
    size=${size%%x*}
    [[ " $* " == *" $size "* ]] || fail "$dir is not in the installed sizes ($*)"
done

svg="$icons/$id.svg"
if [ ! -f "$svg" ]; then
    fail "missing $svg"
else
    head -c 400 "$svg" | grep -q '<svg ' || fail "$svg has no <svg> element at its start"
    grep -Eq 'viewBox="0 0 ([0-9]+) \1"' "$svg" || fail "$svg is not drawn on a square viewBox"
fi

# The PNGs are renderings of the current SVG (render-png.sh), not of an older drawing.
if ! command -v rsvg-convert >/dev/null; then
    echo "note: rsvg-convert is not installed; the PNGs were not compared with the SVG"
elif [ -f "$svg" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    for size in "$@"; do
        png="$icons/${size}x${size}/$id.png"
        [ -f "$png" ] || continue
        rsvg-convert -w "$size" -h "$size" -f png "$svg" -o "$work/$size.png"
        # RMSE normalised to 0..1; renderer versions differ by far less than a changed drawing.
        difference=$(compare -metric RMSE "$png" "$work/$size.png" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p') || true
        [ -n "$difference" ] || { fail "could not compare $png with the SVG"; continue; }
        awk -v d="$difference" 'BEGIN { exit !(d < 0.02) }' ||
            fail "$png differs from the SVG rendered at $size (RMSE $difference): run render-png.sh"
    done
fi

[ "$failed" = 0 ] && echo "PASS: $# sizes and the scalable icon"
exit "$failed"
