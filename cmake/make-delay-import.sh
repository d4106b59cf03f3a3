#!/bin/sh
# Makes a delay-import library for one system DLL from the toolchain's import
# library, and a linker script that makes every one of its call stubs needed.
# usage: make-delay-import.sh NM DLLTOOL IMPORT_LIB DLL OUT_DIR
set -eu
nm="$1" dlltool="$2" implib="$3" dll="$4" out="$5"
mkdir -p "$out"
# Every function the import library names; stdcall decoration is kept in the
# definition and dropped from the imported name (-k).
"$nm" "$implib" 2>/dev/null | sed -n 's/^.* I __imp__//p' | sort -u >"$out/$dll.names"
{ echo EXPORTS; cat "$out/$dll.names"; } >"$out/$dll.def"
# The linker drops an import library's call stubs that no direct call names,
# yet a delayed import's table slot starts out pointing at its stub: a slot
# whose stub was dropped holds zero, and a call through it crashes instead of
# loading the DLL.
sed 's/^/EXTERN("_/; s/$/")/' "$out/$dll.names" >"$out/${dll}_stubs.ld"
"$dlltool" -k --input-def "$out/$dll.def" --dllname "$dll.dll" --output-delaylib "$out/lib${dll}_delay.a"
