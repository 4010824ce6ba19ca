#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix and a home of its own (in the build folder): a silent
# install for the current user, then one for all users; after each, what it installed (the files, the
# Start-menu shortcut read back through IShellLinkW, the Apps and Features entry); then a silent
# uninstall, after which nothing of the installer's is left while the user's settings and a locked
# folder are. Also: on Windows older than 10 the installer refuses and installs nothing.
# Usage: installer_round_trip.sh SETUP.exe LNK_PROBE.exe PROGRAM.exe INSTRUCTIONS.html VERSION WORK_DIR
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 SETUP.exe LNK_PROBE.exe PROGRAM.exe PAGE.html VERSION WORK_DIR" >&2; exit 2; }
setup=$(realpath "$1")
probe=$(realpath "$2")
program=$(realpath "$3")
page=$(realpath "$4")
version=$5
work=$6
for tool in wine wineserver timeout; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps" >&2; exit 1; }
done

mkdir -p "$work"
work=$(realpath "$work")
prefix=$work/wine-prefix
export WINEPREFIX=$prefix WINEDEBUG=-all HOME=$work/home LC_ALL=C.UTF-8
# No menu entries on the host, no debugger, no Mono or Gecko prompts; no display.
export WINEDLLOVERRIDES='winemenubuilder.exe=d;winedbg.exe=d;mscoree=d;mshtml=d'
unset DISPLAY WAYLAND_DISPLAY
log=$work/wine.log
: >"$log"

cleanup() {
    timeout -k 10 60 wineserver -k </dev/null >/dev/null 2>&1 || true
    timeout -k 10 60 wineserver -w </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "FAIL: $*" >&2
    echo "--- Wine's output:" >&2
    tail -n 40 "$log" >&2
    exit 1
}
checks=0
pass() {
    checks=$((checks + 1))
    echo "ok: $*"
}

# A Wine step, bounded. Output goes to a file, never to a pipe of ours: Wine's helper processes could
# hold a pipe open after the step ends. wine_to FILE COMMAND... keeps the step's output in FILE.
wine_to() {
    local out=$1
    shift
    timeout -k 10 120 "$@" </dev/null >"$out" 2>>"$log"
}
wine_run() {
    timeout -k 10 120 "$@" </dev/null >>"$log" 2>&1
}

# The prefix is kept between runs when the last run ended clean; otherwise it is made anew.
timeout -k 10 60 wineserver -k </dev/null >/dev/null 2>&1 || true
if [ ! -f "$prefix/.bolthold-installer-test-clean" ]; then
    rm -rf "$prefix"
fi
rm -f "$prefix/.bolthold-installer-test-clean"
mkdir -p "$prefix" "$HOME"
started=$SECONDS
timeout -k 10 60 wineserver -p60 </dev/null >/dev/null 2>&1 || true
wine_run wine cmd /c exit 0 || fail "Wine could not start in $prefix"

# Windows paths of this prefix, from its environment.
wine_to "$work/environment.txt" wine cmd /c set || fail "cmd /c set"
env_var() {
    local value
    value=$(tr -d '\r' <"$work/environment.txt" | sed -n "s/^$1=//p")
    [ -n "$value" ] || fail "no %$1% in Wine's environment"
    printf '%s' "$value"
}
unix_path() {
    wine_to "$work/path.txt" winepath -u "$1" || fail "winepath -u $1"
    local path
    path=$(tr -d '\r\n' <"$work/path.txt")
    [[ $path == /* ]] || fail "winepath -u $1 gave '$path'"
    printf '%s' "$path"
}
profile=$(env_var USERPROFILE)
profile_unix=$(unix_path "$profile")
start_menu_user="$(env_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
start_menu_all="$(env_var ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs"
dir_user="$(env_var LOCALAPPDATA)\\Programs\\Bolthold"
dir_all="$(env_var ProgramW6432)\\Bolthold"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Bolthold'
settings_key='HKCU\Software\Bolthold\system\system'
locked_folder=".{21EC2020-3AEA-1069-A2DD-08002B30309D}"
prepared=$SECONDS

same_path() { [ "${1,,}" = "${2,,}" ]; } # Windows paths: case does not matter

# reg_query KEY: the key's values as "NAME|TYPE|DATA" lines in $work/reg.txt; fails when the key is
# missing.
reg_query() {
    wine_to "$work/reg-raw.txt" wine reg query "$1" || return 1
    tr -d '\r' <"$work/reg-raw.txt" | while IFS= read -r line; do
        [[ $line == "    "* ]] || continue
        line=${line#    }
        local name=${line%%    *} rest=${line#*    }
        local type=${rest%%    *} data=${rest#*    }
        [ "$type" = "$rest" ] && data=""
        printf '%s|%s|%s\n' "$name" "$type" "$data"
    done >"$work/reg.txt"
}
reg_value() { # NAME: "TYPE|DATA" from the last reg_query
    awk -F'|' -v name="$1" '$1 == name { sub(/^[^|]*[|]/, ""); print; exit }' "$work/reg.txt"
}
expect_value() { # NAME TYPE DATA
    local got
    got=$(reg_value "$1")
    [ "$got" = "$2|$3" ] || fail "$1 is '$got', expected '$2|$3'"
}

# check_installed HIVE DIR START_MENU WORKING_FOLDER OTHER_HIVE OTHER_START_MENU: one installation, and
# nothing of it in the other mode's places.
check_installed() {
    local hive=$1 dir=$2 start_menu=$3 workdir=$4 other_hive=$5 other_start_menu=$6
    local lnk="$start_menu\\Bolthold.lnk" dir_unix lnk_unix other_lnk_unix
    dir_unix=$(unix_path "$dir")
    lnk_unix=$(unix_path "$lnk")
    other_lnk_unix=$(unix_path "$other_start_menu\\Bolthold.lnk")

    [ "$(cd "$dir_unix" 2>/dev/null && ls -A | tr '\n' ' ')" = "bolthold.exe instructions.html uninstall.exe " ] ||
        fail "$dir_unix holds '$(ls -A "$dir_unix" 2>&1 | tr '\n' ' ')', expected the program, the page, the uninstaller"
    cmp -s "$program" "$dir_unix/bolthold.exe" || fail "the installed bolthold.exe differs from $program"
    cmp -s "$page" "$dir_unix/instructions.html" || fail "the installed instructions.html differs from $page"
    pass "$dir holds bolthold.exe, instructions.html (both as built) and uninstall.exe"

    [ -f "$lnk_unix" ] || fail "no shortcut $lnk"
    [ ! -e "$other_lnk_unix" ] || fail "a shortcut also in $other_start_menu"
    wine_to "$work/lnk.txt" wine "$probe" "$lnk" || fail "lnk_probe could not read $lnk"
    local target folder
    target=$(sed -n 's/^target=//p' "$work/lnk.txt")
    folder=$(sed -n 's/^workdir=//p' "$work/lnk.txt")
    same_path "$target" "$dir\\bolthold.exe" || fail "the shortcut's target is '$target', expected $dir\\bolthold.exe"
    [ "$folder" = "$workdir" ] || same_path "$folder" "$workdir" ||
        fail "the shortcut starts in '$folder', expected $workdir"
    pass "shortcut $lnk: target $target, starts in $folder"

    reg_query "$hive\\$uninstall_key" || fail "no uninstall entry $hive\\$uninstall_key"
    expect_value DisplayName REG_SZ Bolthold
    expect_value Publisher REG_SZ "The Bolthold developers"
    expect_value DisplayVersion REG_SZ "$version"
    expect_value DisplayIcon REG_SZ "$dir\\bolthold.exe"
    expect_value InstallLocation REG_SZ "$dir"
    expect_value UninstallString REG_SZ "\"$dir\\uninstall.exe\""
    expect_value QuietUninstallString REG_SZ "\"$dir\\uninstall.exe\" /S"
    expect_value NoModify REG_DWORD 0x1
    expect_value NoRepair REG_DWORD 0x1
    local bytes=0 file
    for file in "$dir_unix"/*; do
        bytes=$((bytes + $(stat -c %s "$file")))
    done
    expect_value EstimatedSize REG_DWORD "$(printf '0x%x' $(((bytes + 1023) / 1024)))"
    ! reg_query "$other_hive\\$uninstall_key" || fail "an uninstall entry in $other_hive as well"
    pass "$hive\\$uninstall_key: name, publisher, version $version, size $(((bytes + 1023) / 1024)) KiB, icon, uninstall commands"
}

# The uninstaller as the uninstall entry says, waited for. An NSIS uninstaller copies itself to the
# temporary folder, starts the copy and ends at once; the copy runs with _?=<installation folder>. The
# test does the same itself and waits for the copy. NSIS reads _?= to the end of the command line,
# unquoted; Wine quotes an argument that holds a space, so the folder goes in word by word.
uninstall() {
    local hive=$1 dir=$2
    reg_query "$hive\\$uninstall_key" || fail "no uninstall entry to uninstall with"
    local command
    command=$(reg_value QuietUninstallString)
    command=${command#REG_SZ|}
    [[ $command =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString '$command' is not \"<program>\" <switches>"
    local uninstaller=${BASH_REMATCH[1]} switches uninstaller_unix
    read -r -a switches <<<"${BASH_REMATCH[2]}"
    uninstaller_unix=$(unix_path "$uninstaller")
    local copy=$work/uninstaller-copy
    rm -rf "$copy"
    mkdir -p "$copy"
    cp "$uninstaller_unix" "$copy/Un_A.exe"
    local words
    read -r -a words <<<"_?=$dir"
    wine_run wine "$copy/Un_A.exe" "${switches[@]}" "${words[@]}" || fail "the uninstaller failed: $command"
    rm -rf "$copy"
}

check_uninstalled() {
    local hive=$1 dir=$2 start_menu=$3 dir_unix lnk_unix
    dir_unix=$(unix_path "$dir")
    lnk_unix=$(unix_path "$start_menu\\Bolthold.lnk")
    [ ! -e "$dir_unix" ] || fail "$dir is still there: $(ls -A "$dir_unix" | tr '\n' ' ')"
    [ ! -e "$lnk_unix" ] || fail "the shortcut is still there"
    ! reg_query "$hive\\$uninstall_key" || fail "the uninstall entry is still there"
    pass "uninstalled: no $dir, no shortcut, no $hive\\$uninstall_key"

    reg_query "$settings_key" || fail "the settings $settings_key are gone"
    expect_value "registry key" REG_SZ "sealed record of the locked folder"
    [ "$(cat "$profile_unix/$locked_folder/kept.txt" 2>/dev/null)" = "the user's file" ] ||
        fail "the locked folder $profile\\$locked_folder or its file is gone"
    pass "kept: the settings in $settings_key and the locked folder in $profile"
}

# The user's own things, which uninstalling must leave alone.
wine_run wine reg add "$settings_key" /v "registry key" /d "sealed record of the locked folder" /f ||
    fail "reg add $settings_key"
mkdir -p "$profile_unix/$locked_folder"
echo "the user's file" >"$profile_unix/$locked_folder/kept.txt"

# Windows 7 (Wine's default): the installer refuses and leaves nothing behind.
wine_run wine reg add 'HKCU\Software\Wine' /v Version /d win7 /f || fail "reg add Version"
status=0
wine_run wine "$setup" /S || status=$?
[ "$status" -eq 2 ] || fail "on Windows 7 the installer ended with $status, expected 2 (refused)"
dir_user_unix=$(unix_path "$dir_user")
[ ! -e "$dir_user_unix" ] || fail "on Windows 7 the installer still installed"
! reg_query "HKCU\\$uninstall_key" || fail "on Windows 7 the installer still wrote its uninstall entry"
pass "on Windows 7 the installer refuses (exit code 2) and installs nothing"
wine_run wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f || fail "reg add Version"

wine_run wine "$setup" /S || fail "the silent install for the current user failed"
check_installed HKCU "$dir_user" "$start_menu_user" "$profile" HKLM "$start_menu_all"
uninstall HKCU "$dir_user"
check_uninstalled HKCU "$dir_user" "$start_menu_user"

# For all users: Wine's user is an administrator. Every user's shortcut starts in their own profile.
wine_run wine "$setup" /S /ALLUSERS || fail "the silent install for all users failed"
check_installed HKLM "$dir_all" "$start_menu_all" "%USERPROFILE%" HKCU "$start_menu_user"
uninstall HKLM "$dir_all"
check_uninstalled HKLM "$dir_all" "$start_menu_all"

# Leave the prefix as it was, for the next run.
wine_run wine reg delete 'HKCU\Software\Bolthold' /f || fail "reg delete HKCU\\Software\\Bolthold"
rm -rf "${profile_unix:?}/$locked_folder"
cleanup
touch "$prefix/.bolthold-installer-test-clean"
echo "PASSED: $checks checks; Wine prefix $((prepared - started)) s, installs and checks $((SECONDS - prepared)) s"
