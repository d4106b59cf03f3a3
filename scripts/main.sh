#!/bin/bash
# The main job: builds everything, then runs the installer silently with the
# sample browser payload in a fresh Wine prefix and shows what it did.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# A build with the product's own service hosts, apart from the test build.
export BUILD_DIR="${BUILD_DIR:-$ROOT/build-main}"
bash "$ROOT/scripts/build.sh"
if [ -f "$BUILD_DIR/bin/Tirvo_win.exe" ] && [ -f "$ROOT/scripts/demo-install.sh" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$ROOT/scripts/demo-install.sh"
else
    echo "built:"
    find "$BUILD_DIR/bin" -maxdepth 1 -name '*.exe' -printf '  %f (%s bytes)\n' | sort
fi
