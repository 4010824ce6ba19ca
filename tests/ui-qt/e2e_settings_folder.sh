#!/usr/bin/env bash
# End to end: the settings folder at start. Something that is not a file at the settings file's name
# (a FIFO, which would block a read for good) is said at once and left as it is; the settings folder
# and file are made for the user alone (0700 and 0600, whatever the umask) and narrowed when found
# open to others.
# Usage: e2e_settings_folder.sh PROGRAM CLOSE-HELPER
set -euo pipefail

source "$(dirname "$0")/../support/x11-session.sh"

program=$(realpath "$1")
close_window=$(realpath "$2")
password='private 7'
gate='^Enter your password$'
main='^Bolthold Version 5\.0'

start_xvfb
isolate_home
folder="$XDG_CONFIG_HOME/Bolthold"
settings_file="$folder/system.conf"

# Checks the permission bits of path $1 against $2 (octal, as stat shows them).
mode_is() {
    local mode
    mode=$(stat -c %a "$1")
    [ "$mode" = "$2" ] || fail "$1 has mode $mode, not $2"
}

echo "== a FIFO at the settings file's name is said at once"
mkdir -p "$folder"
mkfifo "$settings_file"
start_program "$program"
box=$(wait_window '^Bolthold$' 100)
[ -z "$(xdotool search --onlyvisible --name "$gate" 2>/dev/null || true)" ] || fail "it started on a FIFO"
focus "$box"
xdotool key Return
wait_exit 1
[ -p "$settings_file" ] || fail "the FIFO is gone"
grep -qF "$settings_file" "$work/app.log" || fail "the message does not name $settings_file"
rm "$settings_file"
rmdir "$folder"

echo "== made for the user alone, even with umask 000"
umask 000
start_program "$program"
umask 022
id=$(wait_window "$gate" 100)
focus "$id"
type_text "$password"
xdotool key Tab
type_text "$password"
xdotool key Return
main_id=$(wait_window "$main" 200)
grep -q '^root=' "$settings_file" || fail "no password record in $settings_file"
mode_is "$folder" 700
mode_is "$settings_file" 600
"$close_window" "$main_id"
wait_exit 0

echo "== found open to others, narrowed at start"
chmod 755 "$folder"
chmod 644 "$settings_file"
start_program "$program"
id=$(wait_window "$gate" 100)
mode_is "$folder" 700
mode_is "$settings_file" 600
"$close_window" "$id"
wait_exit 0
echo "PASS"
