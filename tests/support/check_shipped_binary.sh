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
# Each listing to a file first: with pipefail, grep -q leaving a pipe early makes the lister fail on
# SIGPIPE, and a program that has what is asked would be reported as not having it.
readelf -h "$work/program" >"$work/header"
readelf -l "$work/program" >"$work/segments"
readelf -d "$work/program" >"$work/dynamic"
nm -D "$work/program" >"$work/symbols"
grep -q 'Type: *DYN' "$work/header" || { echo "not a position-independent executable" >&2; status=1; }
grep -q GNU_RELRO "$work/segments" || { echo "no RELRO segment" >&2; status=1; }
grep -q -E 'BIND_NOW|FLAGS_1.*NOW' "$work/dynamic" || { echo "not linked with -z now" >&2; status=1; }
grep -q '_chk@' "$work/symbols" || { echo "no fortified function: built without _FORTIFY_SOURCE" >&2; status=1; }
[ "$status" -eq 0 ] && echo "shipped program: no test hook, no source path, hardened"
exit "$status"
