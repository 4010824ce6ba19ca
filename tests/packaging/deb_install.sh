#!/usr/bin/env bash
# Builds the Debian package and checks it the way a Debian maintainer would: its control fields, what
# it holds, lintian at --pedantic (an error or warning fails unless overridden with a reason; so do
# the hardening notes), hardening-check on the program, the manual page and the changelog, and that
# one more build from scratch, in another build folder, gives the same bytes as this build's package.
# Then it unpacks the package into a temporary root, starts the unpacked program on a virtual X
# server, sees its gate window, creates a password and checks that the main window opens and the
# record went under XDG_CONFIG_HOME.
# Usage: deb_install.sh CPACK CPACK-CONFIG APP-ID VERSION "SIZE..." SOURCE-DIR CMAKE [OPTION...]
# CMAKE and the OPTIONs configure the fresh build the way this build was configured.
set -euo pipefail

source "$(dirname "$0")/../support/x11-session.sh"

cpack=$1
config=$2
id=$3
version=$4
read -r -a sizes <<<"$5"
source_dir=$6
cmake=$7
shift 7
configure_options=("$@")
for tool in dpkg dpkg-deb dpkg-parsechangelog ldconfig objdump lintian hardening-check man gzip cmp; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
metainfo="$source_dir/resources/$id.metainfo.xml"

# Builds the package with cpack $1 from configuration $2 into folder $3, under umask $4.
build_deb() {
    (umask "$4" && "$1" --config "$2" -G DEB -B "$3") >"$3.log" 2>&1 ||
        { sed 's/^/  cpack: /' "$3.log" >&2; fail "cpack failed"; }
    local built=("$3"/*.deb)
    if [ ${#built[@]} -ne 1 ] || [ ! -f "${built[0]}" ]; then
        fail "expected one .deb in $3, found: $(ls "$3")"
    fi
    echo "${built[0]}"
}

# A restrictive umask: the package's folders must still come out 0755 (lintian checks them).
echo "== cpack -G DEB, umask 027"
deb=$(build_deb "$cpack" "$config" "$work/out" 027)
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
# The banner opens the instructions page with xdg-open; Wayland windows are an extra.
relation_names() { echo "$1" | tr ',|' '\n\n' | sed 's/^ *\([^ ]*\).*/\1/'; }
relation_names "$(field Recommends)" | grep -qx xdg-utils || fail "Recommends does not name xdg-utils"
relation_names "$(field Suggests)" | grep -qx qt6-wayland || fail "Suggests does not name qt6-wayland"
relation_names "$depends, $(field Recommends)" | grep -qx qt6-wayland &&
    fail "qt6-wayland is in Depends or Recommends, not only in Suggests"
# The synopsis says what the package does, as the AppStream summary does.
summary=$(sed -n 's:.*<summary>\(.*\)</summary>.*:\1:p' "$metainfo")
[ -n "$summary" ] || fail "no <summary> in $metainfo"
synopsis=$(field Description | head -n1)
[ "${synopsis,,}" = "${summary,,}" ] || fail "the synopsis '$synopsis' is not the AppStream summary '$summary'"
maintainer=$(field Maintainer)
[[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]] || fail "Maintainer '$maintainer' is not 'Name <address>'"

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
odd_folders=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '/^d/ && $1 != "drwxr-xr-x" {print $1, $NF}')
[ -z "$odd_folders" ] || fail "folders in the package that are not 0755: $odd_folders"
file_count=$(find "$root" -type f | wc -l)
[ "$file_count" -eq ${#expected[@]} ] ||
    fail "the package holds $file_count files, expected ${#expected[@]}: $(cd "$root" && find . -type f | sort)"

echo "== desktop entry and metadata as installed"
desktop="$root/usr/share/applications/$id.desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not a program in /usr/bin"
comment=$(sed -n 's/^Comment=//p' "$desktop")
[ "$comment" = "$summary" ] || fail "the menu entry's Comment '$comment' is not the AppStream summary '$summary'"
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

echo "== lintian --pedantic --display-info"
# Errors and warnings fail unless overridden, and every override carries a reason (lintian shows it
# as N: lines just before the O: line). The hardening notes fail too: no -z now, no fortified
# functions. So do an unneeded .comment section and overrides that match nothing.
lintian --pedantic --display-info --show-overrides --fail-on none "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
    { sed 's/^/  lintian: /' "$work/lintian.err" >&2; fail "lintian could not check the package"; }
sed 's/^/  /' "$work/lintian.log"
bad=$(grep -E '^(E|W): |^[IP]: [^ ]+ (hardening-[a-z-]+|binary-has-unneeded-section|unused-override|mismatched-override)( |$)' \
    "$work/lintian.log" || true)
[ -z "$bad" ] || fail "lintian: $bad"
awk '/^O: / && previous !~ /^N: / {print; found = 1} {previous = $0} END {exit found}' "$work/lintian.log" >"$work/unexplained" ||
    fail "lintian overrides without a reason: $(cat "$work/unexplained")"
# The package's own override file: a comment before every override.
awk '/^#/ {reason = 1; next} /^[[:space:]]*$/ {next} {if (!reason) {print; found = 1} reason = 0} END {exit found}' \
    "$root/usr/share/lintian/overrides/bolthold" >"$work/unexplained" ||
    fail "overrides without a comment before them: $(cat "$work/unexplained")"
# The override is in use: lintian really looked at the package.
grep -q '^O: ' "$work/lintian.log" || fail "lintian applied none of the package's overrides"

echo "== hardening-check"
# PIE, the stack protector, fortified functions, RELRO and -z now: the hardening the build asks
# for. Control-flow protection (-fcf-protection) is not among it.
hardening-check --nocfprotection "$root/usr/bin/bolthold" || fail "hardening-check: the program lacks hardening"

echo "== manual page"
man_page="$root/usr/share/man/man1/bolthold.1.gz"
# man finds it by name once installed, and renders it without a formatter warning.
found=$(MANPATH="$root/usr/share/man" man -w bolthold) || fail "man finds no bolthold page"
[ "$found" = "$man_page" ] || fail "man found $found, not $man_page"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$man_page" 2>"$work/man.err" | col -b >"$work/man.txt" ||
    { cat "$work/man.err" >&2; fail "man -l failed"; }
grep -qxF "       bolthold - $synopsis" "$work/man.txt" || fail "the page's NAME line is not 'bolthold - $synopsis'"
for heading in DESCRIPTION "WHAT IT PROTECTS AND WHAT IT DOES NOT" FILES "RECOVERING A LOCKED FOLDER BY HAND"; do
    grep -qx "$heading" "$work/man.txt" || fail "the manual page has no $heading section"
done
# Where the settings and the locked folder live and how to put the folder back, in the names the
# README gives them.
lock_name=$(grep -o '[.]{[0-9A-F-]*}' "$source_dir/README.md" | head -n1)
[ -n "$lock_name" ] || fail "README.md names no locked folder"
for text in "Bolthold/system.conf" "$lock_name" "chmod u+rwx,go+rx '$lock_name'" "mv -n '$lock_name'" \
    "registry%20key" "lock%20location"; do
    grep -qF -- "$text" "$work/man.txt" || fail "the manual page does not mention $text"
done
grep -qF 'man bolthold' "$root/usr/share/bolthold/instructions.html" ||
    fail "the instructions page does not point to the manual page"

echo "== changelog"
# gzip -9n: no file name or time in the header (flags 0, time 0), best compression (extra flags 2).
for gz in "$man_page" "$root/usr/share/doc/bolthold/changelog.gz"; do
    gzip -t "$gz" || fail "$gz is not a sound gzip file"
    header=$(od -A n -t x1 -N 9 "$gz" | tr -d ' \n')
    [ "$header" = 1f8b08000000000002 ] || fail "$gz was not compressed with gzip -9n (header $header)"
done
gzip -dc "$root/usr/share/doc/bolthold/changelog.gz" >"$work/changelog"
parsed() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(parsed Source)" = bolthold ] || fail "the changelog is for '$(parsed Source)'"
[ "$(parsed Version)" = "$version" ] || fail "the changelog's newest entry is $(parsed Version), not $version"
# It follows the releases listed in the AppStream metadata: the newest one, on the same day.
release=$(grep -o '<release [^>]*>' "$metainfo" | head -n1)
release_version=$(echo "$release" | sed -n 's/.*version="\([^"]*\)".*/\1/p')
release_date=$(echo "$release" | sed -n 's/.*date="\([^"]*\)".*/\1/p')
[ "$release_version" = "$version" ] || fail "the newest AppStream release is $release_version, not $version"
changelog_date=$(TZ=UTC date -d "@$(parsed Timestamp)" +%F)
[ "$changelog_date" = "$release_date" ] ||
    fail "the changelog dates $version $changelog_date, the AppStream metadata $release_date"

echo "== reproducible"
# Every file in the package has the time of the last commit (outside git: of the changelog entry).
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    epoch=$SOURCE_DATE_EPOCH
elif [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
    epoch=$(git -C "$source_dir" log -1 --format=%ct)
else
    epoch=$(parsed Timestamp)
fi
stamp=$(TZ=UTC date -d "@$epoch" '+%F %T')
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | sort -u)
[ "$times" = "$stamp" ] || fail "file times in the package are not all $stamp: $(echo "$times" | tr '\n' ',')"
member_times=$(LC_ALL=C TZ=UTC ar tv "$deb" | awk '{print $4, $5, $6, $7}' | sort -u)
[ "$member_times" = "$(LC_ALL=C TZ=UTC date -d "@$epoch" '+%b %-d %H:%M %Y')" ] ||
    fail "the package's members are not all dated $stamp: $(echo "$member_times" | tr '\n' ',')"

# One more build from scratch, packaged by its own cpack, in a build folder of another name beside
# this one, under another umask, without the tests: its .deb must be the same bytes as this build's.
# The linker's build ID covers the debugging data, which names the build folder: the build policy
# maps that path away (as Debian's dpkg-buildflags does for the source tree). moc includes the
# headers by their path relative to the build folder, so the two folders lie side by side.
build_dir=$(cd "$(dirname "$config")" && pwd)
again=$(mktemp -d "$build_dir-again.XXXXXX") || fail "cannot make a build folder beside $build_dir"
trap 'rm -rf "$again"; cleanup' EXIT
(cd "$again" && nice -n 19 "$cmake" -S "$source_dir" -B . "${configure_options[@]}" -DBOLTHOLD_BUILD_TESTS=OFF &&
    nice -n 19 "$cmake" --build . -j "$(nproc)") >"$work/again.log" 2>&1 ||
    { tail -n 30 "$work/again.log" | sed 's/^/  build: /' >&2; fail "the build in $again failed"; }
second=$(build_deb "$cpack" "$again/CPackConfig.cmake" "$again/out" 077)
if ! cmp "$deb" "$second"; then
    # Where they differ: the archive members, the files' modes and times, the files' contents.
    diff <(ar tv "$deb") <(ar tv "$second") || true
    diff <(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time) \
        <(dpkg-deb --fsys-tarfile "$second" | tar -tv --full-time) || true
    diff <(dpkg-deb -I "$deb" md5sums) <(dpkg-deb -I "$second" md5sums) || true
    fail "a second build of the same sources gave a different package"
fi
echo "a second build from scratch gives the same bytes: $(sha256sum "$deb" | cut -d' ' -f1)"
rm -rf "$again"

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
