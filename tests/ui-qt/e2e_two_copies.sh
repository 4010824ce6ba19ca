#!/usr/bin/env bash
# End to end: only one copy of Bolthold runs per user. A second start, from the same working
# directory or another one, while the first shows its gate or its main window, ends at once without
# a window of its own; once the first copy is killed, as a crash would, the next start runs.
# Usage: e2e_two_copies.sh PROGRAM CLOSE-HELPER
set -euo pipefail

source "$(dirname "$0")/../support/x11-session.sh"

program=$(realpath "$1")
close_window=$(realpath "$2")
password='two copies'
gate='^Enter your password$'
main='^Bolthold Version 5\.0'

start_xvfb
isolate_home
mkdir -p "$work/other"

# Starts a second copy from folder $1 and checks that it ends by itself, successfully, leaving the
# first copy's single window of kind $2 alone.
second_copy_ends() {
    local from=$1 pattern=$2 status=0
    (cd "$from" && exec timeout -k 5 20 "$program") >"$work/second.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { sed 's/^/  second copy: /' "$work/second.log" >&2; fail "the second copy ended with $status"; }
    kill -0 "$app_pid" 2>/dev/null || fail "the first copy ended when the second started"
    [ "$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | wc -l)" -eq 1 ] ||
        fail "not exactly one '$pattern' window with two copies started"
}

echo "== the first copy at its gate"
start_program "$program"
id=$(wait_window "$gate" 100)
second_copy_ends "$work/cwd" "$gate"
second_copy_ends "$work/other" "$gate"

echo "== the first copy at its main window"
focus "$id"
type_text "$password"
xdotool key Tab
type_text "$password"
xdotool key Return
main_id=$(wait_window "$main" 200)
second_copy_ends "$work/cwd" "$main"
second_copy_ends "$work/other" "$main"
[ -z "$(xdotool search --onlyvisible --name "$gate" 2>/dev/null || true)" ] || fail "a second gate appeared"

echo "== after a crash of the first copy, the next start runs"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
[ -f "$XDG_RUNTIME_DIR/bolthold.lock" ] || fail "the crashed copy left no lock to take over"
start_program "$program"
id=$(wait_window "$gate" 100)
second_copy_ends "$work/other" "$gate"
"$close_window" "$id"
wait_exit 0
echo "PASS"
