#!/usr/bin/env bash
# End to end: the real program on a virtual X server, driven by the keyboard. Creates a password,
# sees the main window, closes it; starts again, tries a wrong password, enters the right one.
# Usage: e2e_gate.sh PROGRAM CLOSE-HELPER DOCS-DIR
# With BOLTHOLD_SCREENSHOTS=1 it also saves the three windows to DOCS-DIR (under a window manager
# when openbox is installed, so that the captions show).
set -euo pipefail

program=$(realpath "$1")
close_window=$(realpath "$2")
docs=$(realpath "$3")
skip=77
screenshots=${BOLTHOLD_SCREENSHOTS:-0}
password='Sesame 9!'

work=$(mktemp -d)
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
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}

# A free display: Xvfb picks it and writes its number once it accepts clients.
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit $skip; }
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

# Nothing of the real user's: home, settings and working directory are the test's own.
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/cwd"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER
settings_file="$XDG_CONFIG_HOME/Bolthold/system.conf"

if [ "$screenshots" = 1 ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi

start_program() {
    (cd "$work/cwd" && exec "$program") >"$work/app.log" 2>&1 &
    app_pid=$!
}

# Prints the id of the first window whose name matches, waiting at most $2 tenths of a second.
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

wait_exit() {
    local status
    for _ in $(seq 100); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && status=0 || status=$?
            app_pid=
            [ "$status" -eq 0 ] || fail "the program ended with status $status"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end after its main window closed"
}

# Gives a window the keyboard (there may be no window manager to do it) and waits until it has it.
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
    # The frame is the window manager's parent of the window, when there is one.
    local target=$1 frame
    if [ -n "$wm_pid" ]; then
        frame=$(xwininfo -children -id "$1" | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$frame" ] && [ "$frame" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ] &&
            target=$frame
    fi
    import -window "$target" "$docs/$2"
    echo "saved $docs/$2"
}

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
start_program
id=$(wait_window "$gate" 100)
focus "$id"
xdotool type --delay 30 "$password"
xdotool key Tab
xdotool type --delay 30 "$password"
shot "$id" gate-create.png
xdotool key Return
main_id=$(wait_window "$main" 200)
wait_gone "$gate"
grep -q '^root=' "$settings_file" || fail "no password record in $settings_file"
grep -qF "$password" "$settings_file" && fail "the password is readable in $settings_file"
dismiss_boxes
shot "$main_id" main-window.png
"$close_window" "$main_id"
wait_exit

echo "== second start: a wrong password, then the right one"
record=$(grep '^root=' "$settings_file")
start_program
id=$(wait_window "$gate" 100)
focus "$id"
xdotool type --delay 30 "wrong"
xdotool key Return
box=$(wait_window '^Bolthold$' 100)
focus "$box"
xdotool key Return
wait_gone '^Bolthold$'
focus "$id"
xdotool key ctrl+a
xdotool type --delay 30 "$password"
shot "$id" gate-enter.png
xdotool key Return
main_id=$(wait_window "$main" 200)
wait_gone "$gate"
[ "$(grep '^root=' "$settings_file")" = "$record" ] || fail "entering the password changed the record"
dismiss_boxes
"$close_window" "$main_id"
wait_exit
echo "PASS"
