#!/usr/bin/env bash
# The program as it ships (stripped, as the package strips it) holds no test hook and no path of the
# source tree, and is hardened: PIE, full RELRO with immediate binding, fortified functions.
# Usage: check_shipped_binary.sh PROGRAM SOURCE-DIR
set -euo pipefail
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/program"
strip "$work/program"
{ strings -a "$work/program"; strings -a -el "$work/program"; } >"$work/strings" # 8-bit and UTF-16 (Qt literals)

status=0
for needle in BOLTHOLD_TEST "$source_dir" /resources/instructions.html; do
    if grep -F -q -- "$needle" "$work/strings"; then
        echo "the shipped program holds '$needle':" >&2
        grep -F -- "$needle" "$work/strings" | head -n 3 >&2
        status=1
    fi
done
readelf -h "$work/program" | grep -q 'Type: *DYN' || { echo "not a position-independent executable" >&2; status=1; }
readelf -l "$work/program" | grep -q GNU_RELRO || { echo "no RELRO segment" >&2; status=1; }
readelf -d "$work/program" | grep -q -E 'BIND_NOW|FLAGS_1.*NOW' || { echo "not linked with -z now" >&2; status=1; }
nm -D "$work/program" | grep -q '_chk@' || { echo "no fortified function: built without _FORTIFY_SOURCE" >&2; status=1; }
[ "$status" -eq 0 ] && echo "shipped program: no test hook, no source path, hardened"
exit "$status"
