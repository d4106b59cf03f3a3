#!/bin/bash
# Tree and list benchmark (not a test): bench_tree.exe builds 10,000 list rows
# and 10,000 tree nodes from layout text in real windows and paints them, adds
# tree nodes by code to a shown tree, and shows the check boxes of every row;
# it prints the milliseconds of each step and the memory the window took.
# Runs inside its own virtual display when none is set.
# Usage: BUILD_DIR=... bash scripts/bench-tree.sh [ROWS]   (after a build)
set -euo pipefail
source "$(dirname "$0")/bench-start.sh"
on_display "$@"
export WINEPREFIX="$BUILD_DIR/wine/bench-prefix"
export TIRVO_WINE_HOME="$BUILD_DIR/wine/bench-home"
source "$SCRIPTS/wine-env.sh"
export WINEDEBUG=-all

exe="$BUILD_DIR/bin/bench_tree.exe"
needs_built "$exe"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    bash "$SCRIPTS/make-prefix.sh" >/dev/null
fi
wineserver -p 2>/dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
out="$BUILD_DIR/wine/bench-tree.out"
# Wine's output kept off any pipe (its helper processes would hold it open).
wine "$exe" "$@" >"$out" 2>&1 </dev/null || { cat "$out"; exit 1; }
echo "cores: $(nproc)"
cat "$out"
