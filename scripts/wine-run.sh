#!/bin/bash
# CTest's emulator: runs one Windows program under Wine. Wine's output goes to
# a file first (its helper processes would otherwise keep CTest's pipe open),
# and a heap-damage report fails the run even when the program exited 0.
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
BUILD_DIR="${TIRVO_BUILD_DIR:-$(pwd)}"
source "$SCRIPTS/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-run: no prefix at $WINEPREFIX (run scripts/make-prefix.sh)" >&2
    exit 2
fi
# Heap tail, free and parameter checks for this program (the prefix's
# per-program GlobalFlag); the damage then shows as err:heap.
exe="$(basename "$1")"
wine reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\$exe" \
    /v GlobalFlag /t REG_DWORD /d 0x70 /f >/dev/null 2>&1 </dev/null
log="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
# Every process the test starts carries this mark; what of them is still there
# when the test program has ended is ended too (Wine's own programs, shared
# by the tests that run beside this one, aside).
export TIRVO_WINE_RUN="$$.$(date +%s%N)"
wine "$@" >"$log" 2>&1 </dev/null
rc=$?
end_wine_processes "TIRVO_WINE_RUN=$TIRVO_WINE_RUN" keep-wine-programs
cat "$log"
if grep -aE "err:heap|heap .* is damaged" "$log" >/dev/null; then
    echo "wine-run: heap damage reported" >&2
    rc=99
fi
rm -f "$log"
exit $rc
