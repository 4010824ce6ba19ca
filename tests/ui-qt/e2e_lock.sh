#!/usr/bin/env bash
# End to end: the real program on a virtual X server, driven by the keyboard. Creates a password,
# chooses a prepared folder in the folder list, locks it (gone from its place, record written),
# restarts, unlocks it (back, byte for byte). Then stops a real process between the record and the
# move, and checks that the next start clears the record with no folder lost. The stop comes from
# STOP-LIBRARY, preloaded into that one start: its rename onto the lock name ends the process with
# status 75 before anything moves.
# Usage: e2e_lock.sh PROGRAM CLOSE-HELPER DOCS-DIR STOP-LIBRARY
# With BOLTHOLD_SCREENSHOTS=1 it also saves the main window and the lock message to DOCS-DIR.
set -euo pipefail

source "$(dirname "$0")/../support/x11-session.sh"

program=$(realpath "$1")
close_window=$(realpath "$2")
docs=$(realpath "$3")
stop_library=$(realpath "$4")
password='Sesame 9!'
lock_name='.{21EC2020-3AEA-1069-A2DD-08002B30309D}'

start_xvfb xdotool
isolate_home
settings_file="$XDG_CONFIG_HOME/Bolthold/system.conf"

# The folder list starts at cwd; its neighbours, sorted by name, are cache, config, cwd, data, home,
# runtime, share.
mkdir "$work/data"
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

enable_screenshots "$docs"

# Answers the message box that comes up (OK), optionally saving it first. xdotool cannot read a
# box's text, so what the command did is checked on disk instead.
answer_box() { answer_window '^Bolthold$' "$@"; }

record() { sed -n 's/^registry%20key=//p; s/^registry key=//p' "$settings_file"; }

gate='^Enter your password$'
main='^Bolthold Version 5\.0'

enter_password() {
    local id
    id=$(wait_window "$gate" 100)
    focus "$id"
    type_text "$password"
    if [ "${1:-}" = create ]; then
        xdotool key Tab
        type_text "$password"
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
start_program "$program"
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
start_program "$program"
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
# An address-sanitized program would refuse a library preloaded ahead of its runtime.
LD_PRELOAD=$stop_library ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    start_program "$program"
enter_password
choose_folder
press_lock
wait_exit 75
[ -n "$(record)" ] || fail "the record was not written before the stop"
[ -d "$folder" ] || fail "the folder left its place before the stop"
[ -e "$locked" ] && fail "something is at $locked after the stop"
start_program "$program"
enter_password
press_unlock
answer_box
[ -z "$(record)" ] || fail "the record was not cleared"
[ "$(fingerprint "$folder")" = "$expected" ] || fail "the folder's contents changed"
"$close_window" "$main_id"
wait_exit 0
echo "PASS"
