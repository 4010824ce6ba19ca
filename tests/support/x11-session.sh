# Shared by the end-to-end scripts that drive the real program on a virtual X server. Source it:
#   source "$(dirname "$0")/../support/x11-session.sh"
# Sourcing makes the test's temporary folder $work and an EXIT trap that ends what the test started
# (the program, the window manager, Xvfb) and removes $work. The caller sets `set -euo pipefail`.
# shellcheck shell=bash

# ctest's SKIP_RETURN_CODE for the tests that use this.
skip=77

work=$(mktemp -d "${TMPDIR:-/tmp}/bolthold-e2e.XXXXXX")
xvfb_pid=
app_pid=
wm_pid=
screenshot_dir=
# Further copies of the program a test started itself (track_pid).
other_pids=()

# Asks each process to end, and kills it if it has not within five seconds.
cleanup() {
    local pid
    for pid in "${other_pids[@]}" "$app_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    # A test may leave read-only folders behind.
    chmod -R u+rwx "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    [ -s "$work/xvfb.log" ] && sed 's/^/  Xvfb: /' "$work/xvfb.log" >&2
    exit 1
}

# Starts Xvfb on a free display and exports DISPLAY; exits with $skip when Xvfb or one of the
# given tools is not installed, or when Xvfb cannot start.
start_xvfb() {
    local tool
    for tool in Xvfb "$@"; do
        command -v "$tool" >/dev/null || {
            echo "SKIP: $tool is not installed"
            exit $skip
        }
    done
    # Xvfb picks the display and writes its number once it accepts clients.
    # -noreset: otherwise the server resets whenever its last client leaves, and a program started
    # during that moment finds no display.
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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
    DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    export DISPLAY
    # The number comes before every socket is surely in place: wait until a client gets in.
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "Xvfb on $DISPLAY does not accept clients"
}

# Nothing of the real user's: home, the XDG folders and the program's working directory ($work/cwd)
# are the test's own. $work's folders are cache, config, cwd, home, runtime and share.
isolate_home() {
    mkdir -p "$work/home" "$work/config" "$work/share" "$work/cache" "$work/runtime" "$work/cwd"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share"
    export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
    export QT_QPA_PLATFORM=xcb
    unset SESSION_MANAGER
}

# With BOLTHOLD_SCREENSHOTS=1, makes `shot` save to $1, under a window manager when openbox is
# installed so that the captions show.
enable_screenshots() {
    [ "${BOLTHOLD_SCREENSHOTS:-0}" = 1 ] || return 0
    screenshot_dir=$1
    if command -v openbox >/dev/null; then
        openbox >/dev/null 2>&1 &
        wm_pid=$!
        sleep 1
    fi
}

# Saves window $1 as $2 in the screenshot folder, when screenshots are on.
shot() {
    [ -n "$screenshot_dir" ] || return 0
    sleep 0.5
    # The frame is the window manager's parent of the window, when there is one.
    local target=$1 frame
    if [ -n "$wm_pid" ]; then
        frame=$(xwininfo -children -id "$1" | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$frame" ] && [ "$frame" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ] &&
            target=$frame
    fi
    import -window "$target" "$screenshot_dir/$2"
    echo "saved $screenshot_dir/$2"
}

# Has process $1 ended (as cleanup does) when the test ends.
track_pid() {
    other_pids+=("$1")
}

# Waits at most ten seconds for process $1 (a child of this shell) to end and sets ended_status to
# its status, or to "running". Not to be called in $(...): a subshell cannot wait for its parent's
# children, and would make up a status.
status_of() {
    local pid=$1
    ended_status=running
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && ended_status=0 || ended_status=$?
            return 0
        fi
        sleep 0.1
    done
}

# Starts program $1 in $work/cwd, its output in $work/app.log.
start_program() {
    (cd "$work/cwd" && exec "$1") >"$work/app.log" 2>&1 &
    app_pid=$!
}

# Prints the id of the first visible window whose name matches, waiting at most $2 tenths of a second.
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

# Waits at most ten seconds until no visible window's name matches.
wait_gone() {
    local pattern=$1
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true)" ] && return 0
        sleep 0.1
    done
    fail "window '$pattern' stayed"
}

# Waits at most ten seconds for the program to end and checks that its status is $1 (default 0).
wait_exit() {
    local want=${1:-0} status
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

# Types $1 into the window that has the keyboard.
type_text() {
    xdotool type --delay 30 "$1"
}

# Answers the window named like $1 that comes up (Return), saving it first as $2 when given.
answer_window() {
    local box
    box=$(wait_window "$1" 100)
    [ -n "${2:-}" ] && shot "$box" "$2"
    focus "$box"
    xdotool key Return
    wait_gone "$1"
}
