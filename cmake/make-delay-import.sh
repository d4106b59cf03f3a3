#!/bin/sh
# Makes a delay-import library for one system DLL holding the functions that a
# probe link of the program imports from it, and a linker script that makes
# each of their call stubs needed.
# usage: make-delay-import.sh NM DLLTOOL OBJDUMP IMPORT_LIB DLL PROBE_EXE OUT_DIR
set -eu
nm="$1" dlltool="$2" objdump="$3" implib="$4" dll="$5" probe="$6" out="$7"
mkdir -p "$out"
# What the program calls in the DLL, by the probe's import table.
"$objdump" -p "$probe" | awk -v dll="$dll" '
    /DLL Name:/ { name = tolower($3); sub(/\.dll$/, "", name); inside = (name == tolower(dll)); next }
    inside && /^\t[0-9a-f]+\t +[0-9]+  / { print $3 }' | sort -u >"$out/$dll.used"
# Those functions as the import library names them: stdcall decoration kept
# in the definition and dropped from the imported name (-k).
"$nm" "$implib" 2>/dev/null | sed -n 's/^.* I __imp__//p' | sort -u |
    awk 'NR == FNR { used[$1] = 1; next } { base = $1; sub(/@[0-9]+$/, "", base); if (base in used) print }' \
        "$out/$dll.used" - >"$out/$dll.names"
{ echo EXPORTS; cat "$out/$dll.names"; } >"$out/$dll.def"
# The linker drops an import library's call stubs that no direct call names,
# yet a delayed import's table slot starts out pointing at its stub: a slot
# whose stub was dropped holds zero, and a call through it crashes instead of
# loading the DLL.
sed 's/^/EXTERN("_/; s/$/")/' "$out/$dll.names" >"$out/${dll}_stubs.ld"
# dlltool leaves empty files of its own making in TMPDIR: a folder of this
# step's own, removed after it, keeps them out of the system's.
tmp="$out/$dll.tmp"
rm -rf "$tmp"
mkdir "$tmp"
TMPDIR="$tmp" "$dlltool" -k --input-def "$out/$dll.def" --dllname "$dll.dll" --output-delaylib "$out/lib${dll}_delay.a"
rm -rf "$tmp"
