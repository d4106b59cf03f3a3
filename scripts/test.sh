#!/bin/bash
# Builds everything and runs every test under Wine, inside a virtual display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
# The tested programs talk to the local test service: HTTPS on this port as
# "localhost" (the name its certificate carries), plain HTTP downloads on the
# next port.
export TIRVO_TEST_PORT="${TIRVO_TEST_PORT:-44300}"
export TIRVO_CMAKE_ARGS="-DTIRVO_STATS_HOST=localhost -DTIRVO_WEB_HOST=localhost -DTIRVO_SERVICE_PORT=$TIRVO_TEST_PORT ${TIRVO_CMAKE_ARGS:-}"
bash "$ROOT/scripts/build.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$ROOT/scripts/run-tests.sh" "$@"
