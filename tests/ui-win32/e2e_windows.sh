#!/usr/bin/env bash
# bolthold.exe under Wine on a virtual X server, driven by xdotool as a person would: the first start
# creates a password, a later one refuses a wrong one and takes the right one; a folder on the
# prefix's C: drive is chosen with the mouse, locked, and unlocked after a restart; another is chosen
# with the keyboard, locked and unlocked the same way; a second copy finds the first.
# Usage: e2e_windows.sh BUILD-DIR (a windows-cross build). The Wine prefix is the test's own,
# kept in BUILD-DIR/wine-prefix-e2e; the home folder, X server and window manager are the test's own
# and end with it. With BOLTHOLD_SCREENSHOTS=1 the two windows are saved in docs/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$(cd "${1:?usage: e2e_windows.sh BUILD-DIR}" && pwd)
exe=$build/ui/win32/bolthold.exe
started=$SECONDS

for tool in Xvfb xdotool openbox xclip import convert xwininfo getfattr iconv wine wineserver; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is missing (scripts/install-deps installs it)"; exit 0; }
done
[ -f "$exe" ] || { echo "$exe is missing: build the windows-cross preset first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bolthold-win-e2e.XXXXXX")
export WINEPREFIX=$build/wine-prefix-e2e WINEDEBUG=-all HOME=$work/home LC_ALL=C.UTF-8
# No crash dialog, and no menu entries or file associations written into the home folder.
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
mkdir -p "$HOME"
xvfb_pid= wm_pid= app_pid= clip_pid=

# Ends what the test started, by process id, and the prefix's Wine processes.
cleanup() {
    local pid
    for pid in "$app_pid" "$clip_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    timeout -k 10 30 wineserver -k </dev/null >/dev/null 2>&1 || true
    timeout -k 10 30 wineserver -w </dev/null >/dev/null 2>&1 || true
    for pid in "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}
step() { echo "-- $* ($((SECONDS - started)) s)"; }

# A Windows command in the prefix, bounded, its output in a file: Wine's helper processes would
# otherwise hold a pipe of ours open.
wine_run() {
    timeout -k 10 60 wine "$@" </dev/null >"$work/wine.out" 2>&1 || return $?
    tr -d '\r' <"$work/wine.out"
}

# The id of the visible window titled exactly $1, once it is there.
window() {
    timeout -k 5 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 ||
        fail "no window titled '$1' appeared"
}

# Waits until no visible window is titled exactly $1.
gone() {
    local tries
    for tries in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    fail "window '$1' stayed"
}

# Makes window $1 the active one and waits until it is.
activate() {
    timeout -k 5 20 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || fail "window $1 could not be activated"
}

# Waits until window $1 is the active one (the program gave it the keyboard).
active() {
    local tries
    for tries in $(seq 300); do
        [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "window $1 did not become active"
}

# Saves the screen once two captures in a row are the same: the windows have finished painting.
settled_screen() {
    local previous= current tries
    for tries in $(seq 100); do
        import -window root "$work/screen.png"
        current=$(md5sum <"$work/screen.png")
        [ "$current" = "$previous" ] && return 0
        previous=$current
        sleep 0.05
    done
    fail "the screen did not settle"
}

# The window manager's frame around window $1 (the window itself when there is none).
frame_of() {
    local parent
    parent=$(xwininfo -children -id "$1" | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    if [ -n "$parent" ] && [ "$(printf '%d' "$parent")" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' | xargs printf '%d')" ]; then
        echo "$parent"
    else
        echo "$1"
    fi
}

# With BOLTHOLD_SCREENSHOTS=1, saves window $1 with its frame as docs/$2.
screenshot() {
    [ "${BOLTHOLD_SCREENSHOTS:-0}" = 1 ] || return 0
    settled_screen
    import -window "$(frame_of "$1")" "$root/docs/$2"
    echo "saved docs/$2"
}

# Puts $1 on the clipboard (typing letters beyond ASCII is not reliable) and pastes it.
paste() {
    if [ -n "$clip_pid" ]; then
        kill "$clip_pid" 2>/dev/null || true
        wait "$clip_pid" 2>/dev/null || true
    fi
    printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    clip_pid=$!
    # xclip holds the clipboard only once it has read its input: a paste before that finds it empty.
    local tries
    for tries in $(seq 100); do
        [ "$(timeout -k 1 2 xclip -o -selection clipboard 2>/dev/null)" = "$1" ] && break
        sleep 0.05
    done
    [ "$(timeout -k 1 2 xclip -o -selection clipboard 2>/dev/null)" = "$1" ] || fail "the clipboard does not hold the text"
    xdotool key --clearmodifiers ctrl+v
}

start_program() {
    (cd "$WINEPREFIX/drive_c/e2e/work" && exec timeout -k 10 120 wine 'C:\Bolthold\bolthold.exe') \
        </dev/null >"$work/app.log" 2>&1 &
    app_pid=$!
}

# Waits for the program to end by itself with status 0.
ended() {
    local tries status
    for tries in $(seq 300); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && status=0 || status=$?
            app_pid=
            [ "$status" -eq 0 ] || fail "the program ended with status $status"
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not end"
}

# Closes the main window as a person would (Alt+F4) and waits for the program to end.
quit() {
    activate "$1"
    xdotool key --clearmodifiers alt+F4
    ended
}

# Answers the message box that must come up now with Enter. Wine draws its text: what it said is
# checked by what the command did.
answer_box() {
    local box
    box=$(window Bolthold)
    activate "$box"
    xdotool key Return
    gone Bolthold
}

# The value of the registry entry $1 of Bolthold's key as hex, empty when missing.
registry_value() {
    wine_run reg query 'HKCU\Software\Bolthold\system\system' /v "$1" 2>/dev/null |
        sed -n "s/^ *$1 *REG_BINARY *\([0-9A-F]*\)\$/\1/p" || true
}

step "X server, window manager and Wine prefix"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
# Z: would show the host's whole file system as a fixed drive: the prefix shows only its C:.
mkdir -p "$WINEPREFIX"
rm -f "$WINEPREFIX/dosdevices/z:"
timeout -k 10 60 wineserver -p </dev/null >/dev/null 2>&1 || true
timeout -k 10 300 wine cmd /c exit 0 </dev/null >"$work/prefix.log" 2>&1 || fail "Wine cannot start: $(tail -n 5 "$work/prefix.log")"
rm -f "$WINEPREFIX/dosdevices/z:"
if [ ! -f "$WINEPREFIX/.bolthold-e2e-ready" ]; then
    # Arial as the windows ask for it: Debian's metric twin.
    wine_run reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null
    touch "$WINEPREFIX/.bolthold-e2e-ready"
fi
wine_run reg delete 'HKCU\Software\Bolthold' /f >/dev/null 2>&1 || true
[ -z "$(registry_value root)" ] || fail "an old password is still stored"

# The program in C:\Bolthold with its instructions page; the folders to lock in C:\e2e, their
# copies kept outside the prefix to compare against.
drive_c=$WINEPREFIX/drive_c
rm -rf "$drive_c/Bolthold" "$drive_c/e2e"
mkdir -p "$drive_c/Bolthold" "$drive_c/e2e/work" "$work/original"
cp "$exe" "$build/ui/win32/instructions.html" "$drive_c/Bolthold/"
for folder in Alpha Bravo; do
    mkdir -p "$work/original/$folder/inside"
    head -c 70000 /dev/urandom >"$work/original/$folder/data.bin"
    printf 'Gr\xc3\xbc\xc3\x9fe aus %s\n' "$folder" >"$work/original/$folder/inside/Gr$(printf '\xc3\xbc')\$e.txt"
    cp -a "$work/original/$folder" "$drive_c/e2e/"
done
lock_folder=$drive_c/e2e/work/'.{21EC2020-3AEA-1069-A2DD-08002B30309D}'
lock_folder_windows='C:\e2e\work\.{21EC2020-3AEA-1069-A2DD-08002B30309D}'
password='Grüße Ω-42'
highlight=$(wine_run reg query 'HKCU\Control Panel\Colors' /v Hilight | sed -n 's/.*REG_SZ *\([0-9]*\) \([0-9]*\) \([0-9]*\).*/rgb(\1,\2,\3)/p')
[ -n "$highlight" ] || fail "the highlight colour is unknown"

# The locked folder: gone from its place, under the lock name in the working directory, hidden
# (as attrib shows it, and as Wine keeps it in the folder's DOS attributes), and recorded.
check_locked() {
    [ ! -e "$drive_c/e2e/$1" ] || fail "$1 is still in its place"
    [ -d "$lock_folder" ] || fail "no folder under the lock name in the working directory"
    wine_run cmd /c attrib "$lock_folder_windows" | grep -q "^ *H.*21EC2020" || fail "attrib does not show the lock folder hidden"
    local dos
    dos=$(getfattr --only-values -n user.DOSATTRIB "$lock_folder" 2>/dev/null || true)
    [ -n "$dos" ] && (( dos & 2 )) || fail "the lock folder's DOS attributes ($dos) are not hidden"
    [ -n "$(registry_value 'registry key')" ] || fail "no record of the locked folder"
}

# The unlocked folder: back in its place, byte for byte, and the lock name free again.
check_unlocked() {
    diff -r "$work/original/$1" "$drive_c/e2e/$1" >/dev/null || fail "$1 did not come back as it was"
    [ ! -e "$lock_folder" ] || fail "the lock folder is still there"
}

step "first start: create the password"
start_program
gate=$(window 'Enter your password')
active "$gate"
screenshot "$gate" windows-gate.png
paste "$password"
xdotool key Tab
paste "$password"
xdotool key Return
main=$(window 'Bolthold Version.*')
record=$(registry_value root)
[ -n "$record" ] || fail "no password record in HKCU\\Software\\Bolthold\\system\\system"
wine_run reg query 'HKCU\Software\Bolthold\system\system' | grep -q '^ *root *REG_BINARY' || fail "root is not REG_BINARY"
for encoding in UTF-8 UTF-16LE; do
    clear_text=$(printf '%s' "$password" | iconv -f UTF-8 -t "$encoding" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
    case $record in *"$clear_text"*) fail "the record holds the password in clear ($encoding)" ;; esac
done

step "choose Bravo with the mouse and lock it"
active "$main"
# The working directory's folder is highlighted at start: Bravo is the row above it. The folder
# tree stands at 120,480 twips of the client area, 3015 x 2970 (8,32 and 201 x 198 pixels).
settled_screen
eval "$(xdotool getwindowgeometry --shell "$main")"
tree_x=$((X + 8)) tree_y=$((Y + 32))
convert "$work/screen.png" -crop "201x198+${tree_x}+${tree_y}" +repage -fill black +opaque "$highlight" \
    -fill white -opaque "$highlight" -format '%@' info: >"$work/highlight" 2>/dev/null
IFS="x+" read -r hw hh hx hy <"$work/highlight" || true # no line end
[ "${hh:-0}" -ge 8 ] && [ "$hh" -le 40 ] && [ "${hw:-0}" -lt 200 ] ||
    fail "the highlighted folder was not found on the screen ($(cat "$work/highlight"))"
xdotool mousemove "$((tree_x + hx + 8))" "$((tree_y + hy - hh / 2))" click 1
# Off the window, so that no tooltip comes up over it.
xdotool mousemove 0 0
screenshot "$main" windows-main.png
xdotool key Tab Tab space
answer_box # "Bravo locked"
check_locked Bravo
quit "$main"

step "second start: a wrong password is refused, the right one opens; unlock Bravo"
start_program
gate=$(window 'Enter your password')
active "$gate"
xdotool type --delay 20 'not-it'
xdotool key Return
answer_box # "Sorry, wrong password."
active "$gate"
# Into the first box (twips 840,720 on a 3495 x 375 box: its middle at 172,60 pixels), to type again.
eval "$(xdotool getwindowgeometry --shell "$gate")"
xdotool mousemove "$((X + 172))" "$((Y + 60))" click 1
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
paste "$password"
xdotool key Return
main=$(window 'Bolthold Version.*')
active "$main"
xdotool key Tab Tab Tab space
answer_box # "Bravo unlocked"
check_unlocked Bravo
[ -z "$(registry_value 'registry key')" ] || fail "the record of the unlocked folder is still set"

step "choose Alpha with the keyboard and lock it"
active "$main"
# The focus is back on Unlock: back to the folder tree, up past Bravo to Alpha, Enter chooses it.
xdotool key shift+Tab shift+Tab shift+Tab Up Up Return Tab Tab space
answer_box # "Alpha locked"
check_locked Alpha
[ -d "$drive_c/e2e/Bravo" ] || fail "Bravo went too"
quit "$main"

step "third start: a second copy finds the first; unlock Alpha"
start_program
gate=$(window 'Enter your password')
active "$gate"
paste "$password"
xdotool key Return
main=$(window 'Bolthold Version.*')
# Minimised, the first copy's window is what the second copy must bring back to the front.
timeout -k 5 20 xdotool windowminimize --sync "$main" || fail "the main window could not be minimised"
first_pid=$app_pid
start_program
ended
app_pid=$first_pid
active "$main"
[ "$(xdotool search --onlyvisible --name '^Enter your password$' 2>/dev/null | wc -l)" -eq 0 ] ||
    fail "the second copy opened a gate"
xdotool key Tab Tab Tab space
answer_box # "Alpha unlocked"
check_unlocked Alpha
quit "$main"

echo "Windows end-to-end: passed in $((SECONDS - started)) s"
