#!/bin/bash
# Screenshots of every window and state of the windowed programs, for the
# README: drives the real programs of a built tree with synthetic input under
# Xvfb, with a compositing manager so that layered windows (the window
# shadow) show as on a Windows desktop, and writes PNGs into
# docs/screenshots/. Run by hand after a build; it builds nothing.
#
#   BUILD_DIR=$PWD/build bash scripts/screenshots.sh [program...]
#
# Programs are the scene names of tests/screenshots/screenshot_driver.cpp
# (default: installer uninstaller updater). The uninstaller's and the
# updater's scenes talk to the local test service, which this script starts
# and stops: they need a tree built as scripts/test.sh builds it (both
# services on "localhost"), and no test run of the same tree meanwhile (the
# two share its port and the service's state).
#
# Without a compositing manager X shows a window with per-pixel alpha (the
# window shadow) opaque, its clear pixels black. The shots come from the
# Xvfb frame buffer: a plain X screenshot of the root window does not show
# composited windows either. (The tests need neither: what Wine reads back
# from the screen already blends layered windows.)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SCRIPTS="$ROOT/scripts"
export BUILD_DIR="${BUILD_DIR:?BUILD_DIR must name a built tree}"
DRIVER="$BUILD_DIR/bin/screenshot_driver.exe"
[ -f "$DRIVER" ] || { echo "screenshots: no $DRIVER (build the tree first)" >&2; exit 1; }

if [ -z "${TIRVO_SCREENSHOT_FB:-}" ]; then
    fb="$(mktemp -d)"
    trap 'rm -rf "$fb"' EXIT
    TIRVO_SCREENSHOT_FB="$fb" xvfb-run -a -s "-screen 0 1280x1024x24 -fbdir $fb" bash "$0" "$@"
    exit $?
fi

# A prefix of its own: the test run's prefix stays as it is.
export WINEPREFIX="$BUILD_DIR/wine/screenshot-prefix"
export TIRVO_WINE_HOME="$BUILD_DIR/wine/screenshot-home"
export WINEDEBUG=-all
source "$SCRIPTS/wine-env.sh"
OUT="$ROOT/docs/screenshots"
mkdir -p "$OUT"
work="$(mktemp -d)"

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(installer uninstaller updater)
service=""
for program in "${programs[@]}"; do
    case "$program" in uninstaller | updater) service=yes ;; esac
done
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt"; }
if [ -n "$service" ] && [ "$(cache_value TIRVO_WEB_HOST)" != localhost ]; then
    echo "screenshots: the uninstaller and updater scenes need a tree built for the local test service" \
         "(bash scripts/test.sh builds one)" >&2
    exit 1
fi

xcompmgr >/dev/null 2>&1 &
compositor=$!
bash "$SCRIPTS/make-prefix.sh" >/dev/null
wineserver -p
cleanup() {
    [ -z "$service" ] || TIRVO_BUILD_DIR="$BUILD_DIR" bash "$ROOT/tests/service/service_fixture.sh" stop
    wineserver -k >/dev/null 2>&1 || true
    kill "$compositor" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ -n "$service" ]; then
    TIRVO_BUILD_DIR="$BUILD_DIR" bash "$ROOT/tests/service/service_fixture.sh" start \
        "$(cache_value TIRVO_SERVICE_PORT)" "$BUILD_DIR/bin/trust_test_ca.exe" >/dev/null
fi
TIRVO_BUILD_DIR="$BUILD_DIR" TIRVO_SOURCE_DIR="$ROOT" \
    wine "$DRIVER" "$(winepath -w "$work")" "${programs[@]}" >"$work/driver.log" 2>&1 </dev/null &
driver=$!

# Each request names a shot and its screen rectangle; the PNG's arrival
# tells the driver to go on.
while kill -0 "$driver" 2>/dev/null; do
    for request in "$work"/*.request; do
        [ -e "$request" ] || continue
        name="$(basename "$request" .request)"
        read -r x y w h <"$request"
        rm -f "$request"
        # Let the compositing manager catch up with the last change.
        sleep 0.5
        # Without the time stamps and the display's name: a shot that looks the
        # same stays the same file.
        convert "xwd:$TIRVO_SCREENSHOT_FB/Xvfb_screen0" -crop "${w}x${h}+${x}+${y}" +repage -strip \
            "$OUT/$name.png"
        cp "$OUT/$name.png" "$work/$name.png"
        echo "screenshots: $OUT/$name.png"
    done
    sleep 0.2
done
rc=0
wait "$driver" || rc=$?
cat "$work/driver.log"
exit $rc
