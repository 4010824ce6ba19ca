#!/usr/bin/env bash
# Makes the portable .zip of the Windows program: bolthold.exe and instructions.html, side by side at
# the top of the archive. Two runs on the same files give the same bytes: every member carries the
# time SOURCE_DATE_EPOCH (when unset: the last commit's time, or outside a git checkout the newest
# changelog entry's), in UTC; modes are fixed, names sorted, no folder entries and no extra fields.
# Usage: make-portable-zip.sh OUTPUT.zip SOURCE_DIR PROGRAM.exe INSTRUCTIONS.html
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 OUTPUT.zip SOURCE_DIR PROGRAM.exe INSTRUCTIONS.html" >&2; exit 2; }
out=$(realpath -m "$1")
source_dir=$(realpath "$2")
program=$3
page=$4

epoch=${SOURCE_DATE_EPOCH:-}
if [ -z "$epoch" ] && [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
    epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)
fi
if ! [[ $epoch =~ ^[0-9]+$ ]]; then
    epoch=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp 2>/dev/null || true)
fi
[[ $epoch =~ ^[0-9]+$ ]] || { echo "No time for the files in the .zip: set SOURCE_DATE_EPOCH" >&2; exit 1; }

stage=$(mktemp -d "$out.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/files"
install -m 0755 "$program" "$stage/files/bolthold.exe"
install -m 0644 "$page" "$stage/files/instructions.html"
touch -d "@$epoch" "$stage/files/bolthold.exe" "$stage/files/instructions.html"
(cd "$stage/files" && TZ=UTC LC_ALL=C zip -X -D -9 -q "$stage/out.zip" bolthold.exe instructions.html)
# Rewritten only when the bytes change: the build runs this every time, to follow the last commit.
cmp -s "$stage/out.zip" "$out" || mv -f "$stage/out.zip" "$out"
