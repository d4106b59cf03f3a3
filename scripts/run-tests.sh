#!/bin/bash
# Runs every test of a built tree: a fresh Wine prefix, one persistent
# wineserver for the whole run, then CTest. Meant to run inside xvfb-run.
set -uo pipefail
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
export BUILD_DIR="${BUILD_DIR:?}"
source "$SCRIPTS/wine-env.sh"
bash "$SCRIPTS/make-prefix.sh" || exit 1
wineserver -p >"$BUILD_DIR/wine/wineserver.log" 2>&1
# Nothing of the run outlives it: a child that hung inside Wine's process
# creation is no Windows process, and wineserver -k leaves it running.
trap 'wineserver -k >/dev/null 2>&1 || true; end_wine_processes "WINEPREFIX=$WINEPREFIX"' EXIT
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"
