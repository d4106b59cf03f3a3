#!/bin/bash
# Owner-walk benchmark (not a test). A machine-wide run reads the owner of
# every item of an install before it runs, replaces or deletes anything in
# it: the cost grows with the install's size. The sample payload with
# 3,000 small files in 300 folders added, for this tree and for BENCH_BASE
# (default a44f926), side by side in one run, each tree in its own Wine
# prefix, best of BENCH_RUNS (default 3) runs of each road:
#   - a fresh `-silentInstall` (no earlier install, no uninstall entry);
#   - `-silentInstall` over that install (its entry names it);
#   - `-update` over it;
#   - the updater's start from the installed folder (declined today, so it
#     ends after its clearing, before any request).
# Each road is timed as a process from outside, Wine's start included. A
# second column counts the opens of one file deep in the install found at the
# road's start (inotify on the host): about one per walk of that tree, owner
# walks and the copying and deleting walks alike; a tree placed during the
# road is not counted.
# The other tree is checked out into a git worktree under
# $BUILD_DIR/bench-walk and built there with this build's host settings.
# Usage: BUILD_DIR=... bash scripts/bench-walk.sh   (after a build)
set -euo pipefail
source "$(dirname "$0")/bench-start.sh"
BASE="${BENCH_BASE:-a44f926}"
RUNS="${BENCH_RUNS:-3}"
WORK="$BUILD_DIR/bench-walk"
BASE_SRC="$WORK/base-src"
BASE_BUILD="$WORK/base-build"
mkdir -p "$WORK"
needs_built "$BUILD_DIR/bin/Tirvo_win.exe" "$BUILD_DIR/bin/bench_extract.exe" "$BUILD_DIR/payload/payload.7z"
needs_tool 7zz 7zip
on_display "$@"

# ---- the other tree, built with this build's hosts and port ----
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt"; }
if [ ! -d "$BASE_SRC" ]; then
    git -C "$ROOT" worktree add --detach "$BASE_SRC" "$BASE" >/dev/null
fi
git -C "$BASE_SRC" checkout -q --detach "$BASE"
if [ ! -e "$BASE_BUILD/bin/Tirvo_win.exe" ] || [ ! -e "$BASE_BUILD/payload/payload.7z" ]; then
    echo "building $BASE in $BASE_BUILD..."
    TIRVO_CMAKE_ARGS="-DTIRVO_STATS_HOST=$(cache_value TIRVO_STATS_HOST) -DTIRVO_WEB_HOST=$(cache_value TIRVO_WEB_HOST) -DTIRVO_SERVICE_PORT=$(cache_value TIRVO_SERVICE_PORT)" \
        BUILD_DIR="$BASE_BUILD" bash "$BASE_SRC/scripts/build.sh" >"$WORK/base-build.log" 2>&1 ||
        { tail -n 30 "$WORK/base-build.log"; exit 1; }
fi

# ---- the payloads: each tree's own, with the same 3,000 files added ----
make_payload() {
    local tree_build="$1" tree_src="$2" out="$3"
    local dir="$WORK/source-$(basename "$out" .7z)"
    rm -rf "$dir"
    7zz x -bd -bso0 -bsp0 -o"$dir" "$tree_build/payload/payload.7z"
    python3 - "$dir" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(2026)
for d in range(300):
    folder = os.path.join(root, "resources", "walk", "d%03d" % d)
    os.makedirs(folder, exist_ok=True)
    for f in range(10):
        with open(os.path.join(folder, "f%02d.txt" % f), "wb") as out:
            out.write(rng.randbytes(rng.randint(64, 2048)))
PY
    python3 "$tree_src/payload/make_payload.py" --pack "$dir" --out "$out" >/dev/null
    rm -rf "$dir"
}

# ---- one tree's roads in its own prefix ----
out_w() { winepath -w "$1" 2>/dev/null; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
DEEP_REL="resources/walk/d299/f09.txt"

# Counts IN_OPEN events of the deep file until ended (SIGTERM), into the
# file $1 ("ready" once it watches); prints its process id.
count_opens() {
    # Its output off the caller's pipe, which would otherwise wait for it.
    python3 - "$1" "$2" >/dev/null 2>&1 <<'PY' &
import ctypes, os, signal, struct, sys
out, path = sys.argv[1], sys.argv[2]
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
folder, name = os.path.split(path)
libc.inotify_add_watch(fd, folder.encode(), 0x20)  # IN_OPEN
count = 0
def done(*_):
    with open(out, "w") as f:
        f.write(str(count))
    sys.exit(0)
signal.signal(signal.SIGTERM, done)
with open(out, "w") as f:
    f.write("ready")
while True:
    data = os.read(fd, 65536)
    i = 0
    while i < len(data):
        wd, mask, cookie, length = struct.unpack_from("iIII", data, i)
        entry = data[i + 16:i + 16 + length].rstrip(b"\0").decode(errors="replace")
        if entry == name:
            count += 1
        i += 16 + length
PY
    echo $!
}

# time_road NAME COMMAND...: runs the command once with the deep file's opens
# counted; appends "NAME ms opens" to $ROWS.
time_road() {
    local name="$1"
    shift
    local deep="$INSTALL/$DEEP_REL" counter="" opens="-" start end
    if [ -f "$deep" ]; then
        rm -f "$WORK/opens"
        counter=$(count_opens "$WORK/opens" "$deep")
        while [ "$(cat "$WORK/opens" 2>/dev/null)" != ready ]; do sleep 0.05; done
    fi
    start=$(now_ms)
    "$@" >"$WORK/road.out" 2>&1 </dev/null || true
    end=$(now_ms)
    if [ -n "$counter" ]; then
        kill -TERM "$counter"
        while [ "$(cat "$WORK/opens" 2>/dev/null)" = ready ]; do sleep 0.05; done
        opens=$(cat "$WORK/opens")
    fi
    echo "$name $((end - start)) $opens" >>"$ROWS"
}

run_tree() {
    local label="$1" tree_build="$2" tree_src="$3"
    export WINEPREFIX="$WORK/prefix-$label"
    export TIRVO_WINE_HOME="$WORK/home-$label"
    export HOME="$TIRVO_WINE_HOME"
    source "$SCRIPTS/wine-env.sh"
    export WINEDEBUG=-all
    local payload="$WORK/payload-$label.7z" installer="$WORK/Tirvo_win-$label.exe"
    make_payload "$tree_build" "$tree_src" "$payload"
    mkdir -p "$WORK/$label-wine/wine"
    BUILD_DIR="$WORK/$label-wine" bash "$SCRIPTS/make-prefix.sh" >/dev/null
    wineserver -p 2>/dev/null || true
    wine "$tree_build/bin/bench_extract.exe" installer "$(out_w "$tree_build/bin/Tirvo_win.exe")" \
        "$(out_w "$payload")" "$(out_w "$installer")" >/dev/null 2>&1 </dev/null
    INSTALL="$WINEPREFIX/drive_c/ProgramData/Tirvo浏览器"
    local entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tirvo_Browser_cn'
    local today
    today=$(date -u +%Y%m%d)
    for _ in $(seq "$RUNS"); do
        wine reg delete "$entry" /f >/dev/null 2>&1 </dev/null || true
        rm -rf "$WINEPREFIX/drive_c/ProgramData/Tirvo"*
        time_road fresh wine "$installer" -silentInstall
        [ -f "$INSTALL/$DEEP_REL" ] || { echo "$label: the fresh install left no files" >&2; exit 1; }
        time_road over wine "$installer" -silentInstall
        time_road update wine "$installer" -update
        [ -f "$INSTALL/$DEEP_REL" ] || { echo "$label: the update left no files" >&2; exit 1; }
        wine reg add 'HKCU\Software\Tirvo_Browser_cn' /v CancelTime /t REG_SZ /d "$today" /f \
            >/dev/null 2>&1 </dev/null
        time_road updater wine "$INSTALL/updater.exe"
    done
    wineserver -k 2>/dev/null || true
}

ROWS="$WORK/rows.txt"
rm -f "$ROWS"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
run_tree base "$BASE_BUILD" "$BASE_SRC"
mv "$ROWS" "$WORK/rows-base.txt"
run_tree current "$BUILD_DIR" "$ROOT"
mv "$ROWS" "$WORK/rows-current.txt"

python3 - "$WORK/rows-base.txt" "$WORK/rows-current.txt" "$BASE" "$RUNS" "$(nproc)" <<'PY'
import sys
def best(path):
    rows = {}
    for line in open(path):
        name, ms, opens = line.split()
        rows.setdefault(name, []).append((int(ms), opens))
    return {name: min(runs) for name, runs in rows.items()}
base, current = best(sys.argv[1]), best(sys.argv[2])
goals = {"fresh": 1.2, "over": 1.2, "update": 1.2, "updater": 1.5}
titles = {"fresh": "fresh -silentInstall", "over": "-silentInstall over an install", "update": "-update",
          "updater": "the updater's start"}
print("3,000 files in 300 folders added to the sample payload; best of %s runs; %s cores" % (sys.argv[4], sys.argv[5]))
print("| road | %s | this tree | ratio | goal | deep-file opens (%s / this tree) |" % (sys.argv[3], sys.argv[3]))
print("|---|---|---|---|---|---|")
met = True
for road in ["fresh", "over", "update", "updater"]:
    (b, bo), (c, co) = base[road], current[road]
    ratio = c / b
    met = met and ratio <= goals[road]
    print("| %s | %.2f s | %.2f s | %.2f | <= %.1f | %s / %s |" % (titles[road], b / 1000, c / 1000, ratio,
                                                               goals[road], bo, co))
print("goal %s" % ("met" if met else "NOT met"))
PY
