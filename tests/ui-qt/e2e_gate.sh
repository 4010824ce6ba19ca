#!/usr/bin/env bash
# End to end: the real program on a virtual X server, driven by the keyboard. Creates a password,
# sees the main window, closes it; starts again, tries a wrong password, enters the right one.
# Usage: e2e_gate.sh PROGRAM CLOSE-HELPER DOCS-DIR
# With BOLTHOLD_SCREENSHOTS=1 it also saves the three windows to DOCS-DIR (under a window manager
# when openbox is installed, so that the captions show).
set -euo pipefail

source "$(dirname "$0")/../support/x11-session.sh"

program=$(realpath "$1")
close_window=$(realpath "$2")
docs=$(realpath "$3")
password='Sesame 9!'

start_xvfb
isolate_home
settings_file="$XDG_CONFIG_HOME/Bolthold/system.conf"
enable_screenshots "$docs"

# Answers any message box the main window's controls put up as they start (OK is the default).
dismiss_boxes() {
    local box
    sleep 0.5
    for _ in $(seq 5); do
        box=$(xdotool search --onlyvisible --name '^Bolthold$' 2>/dev/null | head -n1 || true)
        [ -n "$box" ] || return 0
        echo "dismissing a message box"
        focus "$box"
        xdotool key Return
        sleep 0.5
    done
}

gate='^Enter your password$'
main='^Bolthold Version 5\.0'

echo "== first start: create a password"
start_program "$program"
id=$(wait_window "$gate" 100)
focus "$id"
type_text "$password"
xdotool key Tab
type_text "$password"
shot "$id" gate-create.png
xdotool key Return
main_id=$(wait_window "$main" 200)
wait_gone "$gate"
grep -q '^root=' "$settings_file" || fail "no password record in $settings_file"
grep -qF "$password" "$settings_file" && fail "the password is readable in $settings_file"
dismiss_boxes
shot "$main_id" main-window.png
"$close_window" "$main_id"
wait_exit 0

echo "== second start: a wrong password, then the right one"
record=$(grep '^root=' "$settings_file")
start_program "$program"
id=$(wait_window "$gate" 100)
focus "$id"
type_text "wrong"
xdotool key Return
answer_window '^Bolthold$'
focus "$id"
xdotool key ctrl+a
type_text "$password"
shot "$id" gate-enter.png
xdotool key Return
main_id=$(wait_window "$main" 200)
wait_gone "$gate"
[ "$(grep '^root=' "$settings_file")" = "$record" ] || fail "entering the password changed the record"
dismiss_boxes
"$close_window" "$main_id"
wait_exit 0
echo "PASS"
