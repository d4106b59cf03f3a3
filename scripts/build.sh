#!/bin/bash
# Set-up, third-party sources, configure and build. BUILD_DIR defaults to build/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
# The compilers' and binutils' temporary files stay in the build folder.
mkdir -p "$BUILD_DIR/tmp"
export TMPDIR="$(cd "$BUILD_DIR/tmp" && pwd)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/fetch-deps.sh"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=Release ${TIRVO_CMAKE_ARGS:-} >"$BUILD_DIR.configure.log" 2>&1 \
    || { cat "$BUILD_DIR.configure.log"; exit 1; }
cmake --build "$BUILD_DIR" -j"$(nproc)"
