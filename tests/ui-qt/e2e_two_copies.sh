#!/usr/bin/env bash
# End to end: only one copy of Bolthold runs per user, whatever its runtime folder. A second start,
# from the same working directory or another one, while the first shows its gate or its main window,
# ends at once without a window of its own: it brings the first copy forward when it can reach it,
# and says "Bolthold is already running." when it cannot (another runtime folder, or none). Started
# without a private runtime folder, Bolthold puts nothing in the temporary folder or the working
# directory. Once the first copy is killed, as a crash would, the next start runs. A lock file that
# cannot be taken is said, and never taken for a running copy.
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
mkdir -p "$work/other" "$work/runtime2" "$work/tmp"
chmod 700 "$work/runtime2"
lock_file="$XDG_CONFIG_HOME/Bolthold/bolthold.lock"
# Without XDG_RUNTIME_DIR, Qt falls back to a folder in the temporary folder; here something else
# already stands at its name, as when another user made it first.
: >"$work/tmp/runtime-$(id -un)"
no_runtime=(-u XDG_RUNTIME_DIR "TMPDIR=$work/tmp")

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

# Starts a second copy from $work/other with the environment changes given after $1 (as env takes
# them) and checks that it says "Bolthold is already running." in a box of its own, without a window
# of kind $1, and ends successfully once the box is answered.
second_copy_says_running() {
    local pattern=$1 pid box=
    shift
    (cd "$work/other" && exec env "$@" "$program") >"$work/second.log" 2>&1 &
    pid=$!
    track_pid "$pid"
    for _ in $(seq 100); do
        box=$(xdotool search --onlyvisible --name '^Bolthold$' 2>/dev/null | head -n1 || true)
        [ -n "$box" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$box" ]; then
        sed 's/^/  second copy: /' "$work/second.log" >&2
        fail "the second copy ($*) said nothing"
    fi
    [ "$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | wc -l)" -eq 1 ] ||
        fail "not exactly one '$pattern' window with a second copy ($*) started"
    focus "$box"
    xdotool key Return
    status_of "$pid"
    [ "$ended_status" = 0 ] || fail "the second copy ($*) ended with $ended_status"
    kill -0 "$app_pid" 2>/dev/null || fail "the first copy ended when the second started"
}

# Nothing of Bolthold's in the temporary folder (where other users may write) or the working
# directories.
nothing_of_ours_outside() {
    local found
    found=$(find "$work/tmp" "$work/other" "$work/cwd" -name 'bolthold*' 2>/dev/null)
    [ -z "$found" ] || fail "Bolthold put files outside its own folders: $found"
}

echo "== the first copy at its gate"
start_program "$program"
id=$(wait_window "$gate" 100)
second_copy_ends "$work/cwd" "$gate"
second_copy_ends "$work/other" "$gate"

echo "== a second copy with another runtime folder, or none, cannot reach it and says so"
second_copy_says_running "$gate" "XDG_RUNTIME_DIR=$work/runtime2"
second_copy_says_running "$gate" "${no_runtime[@]}"
nothing_of_ours_outside

echo "== the first copy at its main window"
focus "$id"
type_text "$password"
xdotool key Tab
type_text "$password"
xdotool key Return
main_id=$(wait_window "$main" 200)
second_copy_ends "$work/cwd" "$main"
second_copy_ends "$work/other" "$main"
second_copy_says_running "$main" "${no_runtime[@]}"
[ -z "$(xdotool search --onlyvisible --name "$gate" 2>/dev/null || true)" ] || fail "a second gate appeared"

echo "== after a crash of the first copy, the next start runs"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
[ -f "$lock_file" ] || fail "the crashed copy left no lock beside its settings to take over"
start_program "$program"
id=$(wait_window "$gate" 100)
second_copy_ends "$work/other" "$gate"
"$close_window" "$id"
wait_exit 0

echo "== a copy started without a runtime folder is brought forward by the next one like it"
runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
export TMPDIR="$work/tmp"
start_program "$program"
id=$(wait_window "$gate" 100)
second_copy_ends "$work/other" "$gate"
export XDG_RUNTIME_DIR="$runtime"
unset TMPDIR
second_copy_says_running "$gate"
nothing_of_ours_outside
"$close_window" "$id"
wait_exit 0

echo "== a lock file that cannot be taken is said, not taken for a running copy"
# A folder at the lock file's name; one of that name in the runtime folder changes nothing.
rm -f "$lock_file"
mkdir -p "$lock_file" "$XDG_RUNTIME_DIR/bolthold.lock"
start_program "$program"
box=$(wait_window '^Bolthold$' 100)
[ -z "$(xdotool search --onlyvisible --name "$gate" 2>/dev/null || true)" ] || fail "it started with no lock"
focus "$box"
xdotool key Return
wait_exit 1
grep -qF "$lock_file" "$work/app.log" || fail "the message does not name $lock_file"
rmdir "$lock_file" "$XDG_RUNTIME_DIR/bolthold.lock"
echo "PASS"
