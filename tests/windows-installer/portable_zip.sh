#!/usr/bin/env bash
# The portable .zip: exactly bolthold.exe and instructions.html, as built, with fixed modes and no
# extra fields; one more build, under another umask, time zone, folder and with other file times
# and modes of its inputs, gives the same bytes as the build's; SOURCE_DATE_EPOCH sets the time.
# Usage: portable_zip.sh BUILT.zip make-portable-zip.sh SOURCE_DIR PROGRAM.exe INSTRUCTIONS.html WORK_DIR
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 BUILT.zip MAKE_ZIP SOURCE_DIR PROGRAM.exe PAGE.html WORK_DIR" >&2; exit 2; }
built=$1 make_zip=$2 source_dir=$3 program=$4 page=$5 work=$6
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"

[ "$(zipinfo -1 "$built" | tr '\n' ' ')" = "bolthold.exe instructions.html " ] ||
    fail "the .zip holds '$(zipinfo -1 "$built" | tr '\n' ' ')', expected bolthold.exe instructions.html"
unzip -q "$built" -d "$work/unpacked"
cmp "$program" "$work/unpacked/bolthold.exe" || fail "bolthold.exe in the .zip differs from $program"
cmp "$page" "$work/unpacked/instructions.html" || fail "instructions.html in the .zip differs from $page"
[ "$(zipinfo "$built" | awk '$2 == "3.0" { print $1, $NF }' | tr '\n' ' ')" = \
    "-rwxr-xr-x bolthold.exe -rw-r--r-- instructions.html " ] || fail "modes: $(zipinfo "$built")"
extra=$(zipinfo -v "$built" | grep -c 'length of extra field: *0 bytes' || true)
[ "$extra" -eq 2 ] || fail "members with extra fields: $(zipinfo -v "$built" | grep 'extra field')"
echo "ok: the .zip holds bolthold.exe (755) and instructions.html (644) as built, with no extra fields"

# One more build, as differently from the build's as the inputs allow: copies with other times and
# modes, another folder, umask and time zone.
mkdir -p "$work/other/inputs"
cp "$program" "$work/other/inputs/program.exe"
cp "$page" "$work/other/inputs/page.html"
chmod 0600 "$work/other/inputs/program.exe" "$work/other/inputs/page.html"
touch -d '2001-02-03 04:05:06' "$work/other/inputs/program.exe" "$work/other/inputs/page.html"
(umask 077 && TZ=Pacific/Auckland bash "$make_zip" "$work/other/second.zip" "$source_dir" \
    "$work/other/inputs/program.exe" "$work/other/inputs/page.html")
cmp "$built" "$work/other/second.zip" || fail "a second build of the .zip differs from the build's"
echo "ok: one more build gives the same bytes as the build's"

SOURCE_DATE_EPOCH=1700000000 bash "$make_zip" "$work/dated.zip" "$source_dir" "$program" "$page"
[ "$(zipinfo -T "$work/dated.zip" | awk '$2 == "3.0" { print $7 }' | sort -u)" = "20231114.221320" ] ||
    fail "SOURCE_DATE_EPOCH=1700000000 gave the times $(zipinfo -T "$work/dated.zip")"
echo "ok: SOURCE_DATE_EPOCH=1700000000 dates every member 2023-11-14 22:13:20 UTC"
rm -rf "$work"
