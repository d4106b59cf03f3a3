#!/bin/bash
# Size report (a benchmark, not a test): the bytes of each shipped program in
# BUILD_DIR/bin, whether its symbols are stripped, and the installer without
# the two archives it carries as resources (the skin and the browser payload,
# stored byte for byte, so their file sizes are subtracted).
# Usage: BUILD_DIR=... bash scripts/bench-size.sh   (after a build)
set -euo pipefail
BUILD_DIR="${BUILD_DIR:?BUILD_DIR must name the build folder}"
BIN="$BUILD_DIR/bin"

size_of() { stat -c %s "$1"; }
mb() { python3 -c "import sys; print('%.2f' % (int(sys.argv[1]) / 1048576))" "$1"; }
stripped() {
    if i686-w64-mingw32-nm "$1" 2>&1 | grep -q "no symbols"; then echo stripped; else echo "not stripped"; fi
}
line() { printf '%-34s %10s bytes %6s MB  %s\n' "$1" "$2" "$(mb "$2")" "$3"; }

for program in Tirvo_win uninstall updater Tirvo_Desktop; do
    exe="$BIN/$program.exe"
    [ -f "$exe" ] || continue
    line "$program.exe" "$(size_of "$exe")" "$(stripped "$exe")"
done

installer="$BIN/Tirvo_win.exe"
skin="$BUILD_DIR/installer/installer_skin.zip"
payload="$BUILD_DIR/payload/payload.7z"
if [ -f "$installer" ] && [ -f "$skin" ] && [ -f "$payload" ]; then
    own=$(( $(size_of "$installer") - $(size_of "$skin") - $(size_of "$payload") ))
    line "Tirvo_win.exe without skin+payload" "$own" "(target: at most 1.0 MB)"
fi
if [ -f "$BIN/Tirvo_Desktop.exe" ]; then
    line "Tirvo_Desktop.exe" "$(size_of "$BIN/Tirvo_Desktop.exe")" "(target: at most 0.6 MB)"
fi
