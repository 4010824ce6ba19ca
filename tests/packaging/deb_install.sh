#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root and checks what it holds and what it
# depends on; then starts the unpacked program on a virtual X server, sees its gate window, creates a
# password and checks that the main window opens and the record went under XDG_CONFIG_HOME.
# Usage: deb_install.sh CPACK CPACK-CONFIG APP-ID VERSION "SIZE..."
set -euo pipefail

source "$(dirname "$0")/../support/x11-session.sh"

cpack=$1
config=$2
id=$3
version=$4
read -r -a sizes <<<"$5"
for tool in dpkg dpkg-deb ldconfig objdump; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

echo "== cpack -G DEB"
"$cpack" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { sed 's/^/  cpack: /' "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work/out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb, found: $(ls "$work/out")"
fi
deb=${debs[0]}
echo "built $(basename "$deb")"

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = bolthold ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"

echo "== contents"
root="$work/root"
dpkg -x "$deb" "$root"
expected=(
    usr/bin/bolthold
    usr/share/bolthold/instructions.html
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$id.svg"
    usr/share/doc/bolthold/copyright
    usr/share/doc/bolthold/changelog.gz
    usr/share/man/man1/bolthold.1.gz
    usr/share/lintian/overrides/bolthold
)
for size in "${sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "the package has no /$file"
done
[ -x "$root/usr/bin/bolthold" ] || fail "/usr/bin/bolthold is not executable"
# An installed program finds its libraries the system's way, never through a build folder.
runpath=$(objdump -p "$root/usr/bin/bolthold" | awk '$1 == "RPATH" || $1 == "RUNPATH"')
[ -z "$runpath" ] || fail "/usr/bin/bolthold carries $runpath"
unexpected=$(cd "$root" && find . -type f \( -name '*.a' -o -name '*.h' -o -path '*/cmake/*' -o -not -path './usr/*' \))
[ -z "$unexpected" ] || fail "the package holds development or misplaced files: $unexpected"
file_count=$(find "$root" -type f | wc -l)
[ "$file_count" -eq ${#expected[@]} ] ||
    fail "the package holds $file_count files, expected ${#expected[@]}: $(cd "$root" && find . -type f | sort)"

echo "== desktop entry and metadata as installed"
desktop="$root/usr/share/applications/$id.desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not a program in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not an installed icon"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$root/usr" || fail "appstreamcli validate-tree found problems"
else
    fail "appstreamcli is not installed"
fi

echo "== dependencies"
# Every library the program loads comes from a package the .deb depends on.
depends_names=" $(echo "$depends" | tr ',' '\n' | sed 's/^ *\([^ ]*\).*/\1/' | tr '\n' ' ') "
ldconfig -p >"$work/ldcache"
needed_libs=$(objdump -p "$root/usr/bin/bolthold" | awk '$1 == "NEEDED" {print $2}')
[ -n "$needed_libs" ] || fail "objdump lists no libraries for /usr/bin/bolthold"
for lib in $needed_libs; do
    # The first entry for the name is the one the loader picks for this machine's programs.
    path=$(awk -v lib="$lib" '$1 == lib && !found {print $NF; found = 1}' "$work/ldcache")
    [ -n "$path" ] || fail "$lib is not installed on this machine"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null) ||
        fail "no package owns $path"
    owner=${owner%%:*}
    [[ "$depends_names" == *" $owner "* ]] || fail "$lib comes from $owner, which Depends does not name"
    echo "$lib: $owner"
done
# The versions dpkg-shlibdeps derives from the symbols used are no newer than the ones declared.
if command -v dpkg-shlibdeps >/dev/null; then
    mkdir -p "$work/shlibs/debian"
    printf 'Source: bolthold\n\nPackage: bolthold\nArchitecture: any\n' >"$work/shlibs/debian/control"
    (cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/bin/bolthold") >"$work/shlibs.out" 2>"$work/shlibs.err" ||
        { sed 's/^/  dpkg-shlibdeps: /' "$work/shlibs.err" >&2; fail "dpkg-shlibdeps failed"; }
    needed=$(sed -n 's/^shlibs:Depends=//p' "$work/shlibs.out")
    [ -n "$needed" ] || fail "dpkg-shlibdeps named no dependencies"
    echo "dpkg-shlibdeps: $needed"
    while read -r item; do
        [ -n "$item" ] || continue
        name=${item%% *}
        [[ "$item" =~ \(\>=\ ([^\)]*)\) ]] || continue
        minimum=${BASH_REMATCH[1]}
        declared=$(echo "$depends" | tr ',' '\n' | sed -n "s/^ *$name (>= \([^)]*\)).*/\1/p")
        [ -n "$declared" ] || fail "Depends has no version for $name (needs >= $minimum)"
        dpkg --compare-versions "$declared" ge "$minimum" ||
            fail "Depends asks $name (>= $declared); the program needs >= $minimum"
    done < <(echo "$needed" | tr ',' '\n' | sed 's/^ *//')
fi

echo "== the installed program starts"
start_xvfb xdotool
isolate_home
# The installed program finds Qt and its plugins the system's way, never through the build's.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH LD_LIBRARY_PATH

start_program "$root/usr/bin/bolthold"
window=$(wait_window '^Enter your password$' 150)
echo "gate window $window"

# Docks match the running window to the menu entry by its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if [ -n "$wm_class" ] && command -v xprop >/dev/null; then
    actual=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/p')
    [ "$actual" = "$wm_class" ] || fail "the window's class is '$actual', the menu entry says '$wm_class'"
fi

echo "== a first password opens the main window; its record lives under XDG_CONFIG_HOME"
password='Sesame 9!'
focus "$window"
type_text "$password"
xdotool key Tab
type_text "$password"
xdotool key Return
IFS=. read -r major minor _ <<<"$version"
main=$(wait_window "^Bolthold Version $major\\.$minor" 200)
echo "main window $main"
settings="$XDG_CONFIG_HOME/Bolthold/system.conf"
grep -q '^root=' "$settings" 2>/dev/null || fail "no password record in $settings"
stray=$(find "$HOME" "$XDG_DATA_HOME" \( -path '*Bolthold*' -o -name '*.conf' \) -print)
[ -z "$stray" ] || fail "settings written outside XDG_CONFIG_HOME: $stray"
echo "PASS"
