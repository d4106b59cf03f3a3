#!/bin/bash
# Builds everything and runs every test under Wine, inside a virtual display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/build.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$ROOT/scripts/run-tests.sh" "$@"
