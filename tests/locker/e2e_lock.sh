#!/usr/bin/env bash
# End to end: the real program on a virtual X server, driven by the keyboard. Creates a password,
# chooses a prepared folder in the folder list, locks it (gone from its place, record written),
# restarts, unlocks it (back, byte for byte). Then stops a real process between the record and the
# move, and checks that the next start clears the record with no folder lost.
# Usage: e2e_lock.sh PROGRAM CLOSE-HELPER DOCS-DIR
# With BOLTHOLD_SCREENSHOTS=1 it also saves the main window and the lock message to DOCS-DIR.
set -euo pipefail

program=$(realpath "$1")
close_window=$(realpath "$2")
docs=$(realpath "$3")
skip=77
screenshots=${BOLTHOLD_SCREENSHOTS:-0}
password='Sesame 9!'
lock_name='.{21EC2020-3AEA-1069-A2DD-08002B30309D}'

work=$(mktemp -d "${TMPDIR:-/tmp}/bolthold-e2e.XXXXXX")
xvfb_pid=
app_pid=
wm_pid=
cleanup() {
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    chmod -R u+rwx "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit $skip; }
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit $skip; }
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "SKIP: Xvfb could not start"
    sed 's/^/  Xvfb: /' "$work/xvfb.log"
    exit $skip
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# Nothing of the real user's: home, settings and working directory are the test's own. The folder
# list starts at cwd; its neighbours, sorted by name, are config, cwd, data, home, runtime.
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/cwd" "$work/data"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER BOLTHOLD_TEST_STOP_AFTER_RECORD
settings_file="$XDG_CONFIG_HOME/Bolthold/system.conf"

folder="$work/data/Photos.old"
locked="$work/cwd/$lock_name"
mkdir -p "$folder/inner" "$folder/Übersicht 写真"
printf 'first line\nsecond line\n' >"$folder/notes.txt"
head -c 65536 /dev/urandom >"$folder/inner/picture.bin"
: >"$folder/inner/empty"
echo hidden >"$folder/.hidden"
echo unicode >"$folder/Übersicht 写真/ä.txt"
chmod 555 "$folder/inner"

# Names, kinds and contents of everything below a folder.
fingerprint() {
    (cd "$1" && find . -printf '%y %p\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z |
        xargs -0 sha256sum)
}
expected=$(fingerprint "$folder")

if [ "$screenshots" = 1 ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi

start_program() {
    (cd "$work/cwd" && exec "$program") >"$work/app.log" 2>&1 &
    app_pid=$!
}

wait_window() {
    local pattern=$1 tenths=$2 id
    for _ in $(seq "$tenths"); do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window '$pattern' appeared"
}

wait_gone() {
    local pattern=$1
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true)" ] && return 0
        sleep 0.1
    done
    fail "window '$pattern' stayed"
}

# Waits for the program to end and checks its exit status.
wait_exit() {
    local want=$1 status
    for _ in $(seq 100); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && status=0 || status=$?
            app_pid=
            [ "$status" -eq "$want" ] || fail "the program ended with status $status, not $want"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

focus() {
    for _ in $(seq 50); do
        xdotool windowfocus "$1" 2>/dev/null || true
        if [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; then
            sleep 0.2
            return 0
        fi
        sleep 0.1
    done
    fail "window $1 did not get the keyboard"
}

shot() {
    [ "$screenshots" = 1 ] || return 0
    sleep 0.5
    local target=$1 frame
    if [ -n "$wm_pid" ]; then
        frame=$(xwininfo -children -id "$1" | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$frame" ] && [ "$frame" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ] &&
            target=$frame
    fi
    import -window "$target" "$docs/$2"
    echo "saved $docs/$2"
}

# Answers the message box that comes up (OK), optionally saving it first. xdotool cannot read a
# box's text, so what the command did is checked on disk instead.
answer_box() {
    local box
    box=$(wait_window '^Bolthold$' 100)
    [ -n "${1:-}" ] && shot "$box" "$1"
    focus "$box"
    xdotool key Return
    wait_gone '^Bolthold$'
}

record() { sed -n 's/^registry%20key=//p; s/^registry key=//p' "$settings_file"; }

gate='^Enter your password$'
main='^Bolthold Version 5\.0'

enter_password() {
    local id
    id=$(wait_window "$gate" 100)
    focus "$id"
    xdotool type --delay 30 "$password"
    if [ "${1:-}" = create ]; then
        xdotool key Tab
        xdotool type --delay 30 "$password"
    fi
    xdotool key Return
    main_id=$(wait_window "$main" 200)
    wait_gone "$gate"
    focus "$main_id"
}

# The folder list has the keyboard and starts at cwd: down to data, open it, down to Photos.old.
choose_folder() {
    sleep 1.5 # the folder list reads its folders in the background
    xdotool key Down
    sleep 0.3
    xdotool key Right
    sleep 1.5
    xdotool key Down
    sleep 0.3
}

# Tab order: folder list, chosen-folder box, Lock, Unlock, Show Locked Folder.
press_lock() { xdotool key Tab Tab space; }
press_unlock() { xdotool key Tab Tab Tab space; }

echo "== first start: create a password, choose the folder with the keyboard, Lock"
start_program
enter_password create
choose_folder
shot "$main_id" locker-main-window.png
press_lock
answer_box locker-lock-message.png
[ -e "$folder" ] && fail "the folder is still at $folder (does the main window carry the locker's controls?)"
[ -d "$locked" ] || fail "nothing at $locked"
[ "$(fingerprint "$locked")" = "$expected" ] || fail "the locked folder's contents changed"
[ "$(stat -c %a "$locked")" = 700 ] || fail "the locked folder is not for its owner only"
[ -n "$(record)" ] || fail "no record of the locked folder in $settings_file"
grep -q 'Photos' "$settings_file" && fail "the locked folder's path is readable in $settings_file"
"$close_window" "$main_id"
wait_exit 0

echo "== second start: Unlock"
start_program
enter_password
press_unlock
answer_box
[ -e "$locked" ] && fail "the lock folder is still at $locked"
[ -d "$folder" ] || fail "the folder is not back at $folder"
[ "$(fingerprint "$folder")" = "$expected" ] || fail "the folder's contents changed"
[ -z "$(record)" ] || fail "the record is still set"
"$close_window" "$main_id"
wait_exit 0

echo "== a process stopped between the record and the move"
export BOLTHOLD_TEST_STOP_AFTER_RECORD=1
start_program
enter_password
choose_folder
press_lock
wait_exit 75
unset BOLTHOLD_TEST_STOP_AFTER_RECORD
[ -n "$(record)" ] || fail "the record was not written before the stop"
[ -d "$folder" ] || fail "the folder left its place before the stop"
[ -e "$locked" ] && fail "something is at $locked after the stop"
start_program
enter_password
press_unlock
answer_box
[ -z "$(record)" ] || fail "the record was not cleared"
[ "$(fingerprint "$folder")" = "$expected" ] || fail "the folder's contents changed"
"$close_window" "$main_id"
wait_exit 0
echo "PASS"
