#!/usr/bin/env bash
# bolthold.exe as it is shipped: it imports the system DLLs it uses only (no C++ runtime or thread DLL
# beside it), asks for ASLR and DEP, carries no debug information and names no source folder.
# Usage: check_program.sh EXE OBJDUMP SOURCE-DIR
set -euo pipefail
exe=$1 objdump=$2 source=$3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mapfile -t dlls < <("$objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p')
[ ${#dlls[@]} -gt 0 ] || fail "no imports found: is $exe a Windows program?"
for dll in "${dlls[@]}"; do
    case ${dll,,} in
    advapi32.dll | bcrypt.dll | comctl32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | shell32.dll | user32.dll) ;;
    *) fail "imports $dll, not one of the system DLLs it is known to use" ;;
    esac
done

flags=$("$objdump" -p "$exe" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
(( 0x$flags & 0x40 )) || fail "no ASLR (DllCharacteristics $flags)"
(( 0x$flags & 0x100 )) || fail "no DEP (DllCharacteristics $flags)"

! "$objdump" -h "$exe" | grep -q '\.debug_' || fail "debug information is left in"
! grep -aqF "$source" "$exe" || fail "it names the source folder $source"
echo "bolthold.exe: $(stat -c %s "$exe") bytes, imports ${dlls[*]}"
