#!/bin/bash
# Start-up benchmark (not a test): Tirvo_Desktop.exe with no job (no switch,
# as the browser may start it) against a trivial program that loads user32,
# both started as whole processes under Wine with one wineserver kept. Each is
# run BENCH_RUNS times, alternating; the median of each is printed with the
# ratio (helper / yardstick).
# Usage: BUILD_DIR=... bash scripts/bench-desktop.sh   (after a build)
set -euo pipefail
source "$(dirname "$0")/bench-start.sh"
RUNS="${BENCH_RUNS:-40}"
export WINEPREFIX="$BUILD_DIR/wine/bench-prefix"
export TIRVO_WINE_HOME="$BUILD_DIR/wine/bench-home"
source "$SCRIPTS/wine-env.sh"
export WINEDEBUG=-all

helper="$BUILD_DIR/bin/Tirvo_Desktop.exe"
baseline="$BUILD_DIR/bin/bench_user32_baseline.exe"
needs_built "$helper" "$baseline"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    bash "$SCRIPTS/make-prefix.sh" >/dev/null
fi
wineserver -p 2>/dev/null || true  # one server for every run (already there when another run left it)
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
out="$BUILD_DIR/wine/bench-desktop.out"

# Milliseconds of one run of a program, Wine's output kept off any pipe.
run_ms() {
    local start end
    start=$(date +%s%N)
    wine "$@" >"$out" 2>&1 </dev/null || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
# Warm both up once: the first start of a program pays for loading its DLLs
# from disk.
run_ms "$helper" >/dev/null
run_ms "$baseline" >/dev/null

helper_us=()
baseline_us=()
for _ in $(seq "$RUNS"); do
    helper_us+=("$(run_ms "$helper")")
    baseline_us+=("$(run_ms "$baseline")")
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
h=$(printf '%s\n' "${helper_us[@]}" | median)
b=$(printf '%s\n' "${baseline_us[@]}" | median)
echo "cores: $(nproc), runs: $RUNS each"
python3 - "$h" "$b" <<'PY'
import sys
h, b = float(sys.argv[1]) / 1000, float(sys.argv[2]) / 1000
print("Tirvo_Desktop.exe, no job: %8.1f ms (median)" % h)
print("user32 yardstick:          %8.1f ms (median)" % b)
print("ratio: %.2f (target <= 1.10)" % (h / b))
PY
