#!/bin/bash
# Extraction benchmark (not a test). Two synthetic payloads of mixed files
# (incompressible media, text, x86-like code, half-structured data) with the
# sample payload's programs: about 100 MiB ("1x") and four times that ("4x"),
# each packed by the payload packer (payload/make_payload.py) and, for the
# size comparison, in one solid block. For each payload, side by side:
#   - the installer's payload step (archive to files in the install folder,
#     staging and the move into place included) under Wine, against Debian's
#     `7zz x -mmt1` of the same archive; best of BENCH_RUNS runs each; the
#     step as the program times it in its process, and the whole process
#     (Wine's start and end included) timed from outside as 7zz is;
#   - the installer's peak working set during that step;
#   - a whole silent install (Tirvo_win.exe carrying the payload), timed as a
#     process with /usr/bin/time (wall time and the largest resident size);
#   - the packed size against the same payload in one solid block.
# BENCH_CORES="0 0-3" runs everything once more for each processor list given,
# pinned to it (taskset -c), for the figures of a machine with fewer cores.
# "loops" in place of all that: the installer's LZMA loop against the SDK's
# portable loop on one processor (BENCH_LOOP_CPU, default the last): the
# payload step of each payload by bench_extract.exe and by
# bench_extract_portable_loop.exe (the same program over the SDK's loop),
# runs taken in turns, best of BENCH_RUNS each.
# Usage: BUILD_DIR=... bash scripts/bench-extract.sh [loops]   (after a build)
set -euo pipefail
source "$(dirname "$0")/bench-start.sh"
BENCH="$BUILD_DIR/bench"
RUNS="${BENCH_RUNS:-3}"
export WINEPREFIX="$BUILD_DIR/wine/bench-prefix"
export TIRVO_WINE_HOME="$BUILD_DIR/wine/bench-home"
source "$SCRIPTS/wine-env.sh"
export WINEDEBUG=-all

MODE="${1:-all}"
exe="$BUILD_DIR/bin/bench_extract.exe"
portable_exe="$BUILD_DIR/bin/bench_extract_portable_loop.exe"
installer="$BUILD_DIR/bin/Tirvo_win.exe"
stage="$BUILD_DIR/payload/stage"
needed=("$exe" "$installer" "$stage/Tirvo_Browser.exe")
[ "$MODE" = loops ] && needed+=("$portable_exe")
needs_built "${needed[@]}"
needs_tool /usr/bin/time time
mkdir -p "$BENCH"

# The synthetic files of one payload: scale x 100 MiB, its own random seed.
make_source() {
    local dir="$1" scale="$2"
    rm -rf "$dir"
    python3 - "$dir" "$scale" <<'PY'
import os, random, sys
root, scale = sys.argv[1], int(sys.argv[2])
words = None
total = 0
i = 0
for part in range(scale):
    rng = random.Random(2026 + part)
    if words is None:
        words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 10)))).encode()
                 for _ in range(5000)]
    goal = (part + 1) * 100 * 1024 * 1024
    while total < goal:
        kind = i % 4
        folder = os.path.join(root, "dir%02d" % (i % 23), "sub%d" % (i % 5))
        os.makedirs(folder, exist_ok=True)
        size = rng.randint(20 * 1024, 3 * 1024 * 1024)
        if kind == 0:    # incompressible (already-compressed media)
            data = rng.randbytes(size)
            name = "media%04d.pak" % i
        elif kind == 1:  # text
            out = bytearray()
            while len(out) < size:
                out += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
            data = bytes(out[:size])
            name = "text%04d.txt" % i
        elif kind == 2:  # x86-like code: calls and jumps among mostly repetitive bytes
            out = bytearray()
            while len(out) < size:
                out += bytes([0x55, 0x8B, 0xEC, 0x83, 0xEC, rng.randint(0, 64), 0xE8]) + rng.randint(0, 1 << 20).to_bytes(4, "little")
                out += bytes(rng.choice(words)[:4].ljust(4, b"\x90")) + bytes([0xC3])
            data = bytes(out[:size])
            name = "module%04d.dll" % i
        else:            # half structured, half random
            data = (b"\x00\x01\x02\x03" * (size // 8)) + rng.randbytes(size - 4 * (size // 8))
            name = "data%04d.bin" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        total += len(data)
        i += 1
print("files: %d, bytes: %d" % (i, total))
PY
    # The programs an install needs, as the sample payload carries them.
    cp -r "$stage"/. "$dir"/
}

SIZES="1 4"
for s in $SIZES; do
    if [ ! -f "$BENCH/payload-$s.7z" ] || [ ! -f "$BENCH/solid-$s.7z" ]; then
        echo "making the ${s}x payload..."
        make_source "$BENCH/source-$s" "$s"
        python3 "$ROOT/payload/make_payload.py" --pack "$BENCH/source-$s" --out "$BENCH/payload-$s.7z"
        (cd "$BENCH/source-$s" && rm -f "$BENCH/solid-$s.7z" &&
            7zz a -t7z -ms=on -mf=BCJ -m0=LZMA2 -bd -bso0 -bsp0 "$BENCH/solid-$s.7z" .)
    fi
done

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    bash "$SCRIPTS/make-prefix.sh" >/dev/null
fi
wineserver -p 2>/dev/null || true  # one server for every run (already there when another run left it)
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
out_w() { winepath -w "$1" 2>/dev/null; }
best() { sort -n | head -n1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One side-by-side row per payload; PIN is empty or "taskset -c 0".
run_payloads() {
    local pin="$1"
    for s in $SIZES; do
        local archive="$BENCH/payload-$s.7z"
        local sz=() ours=() procs=() peaks=()
        for _ in $(seq "$RUNS"); do
            rm -rf "$BENCH/out-7zz"
            local start end
            start=$(now_ms)
            $pin 7zz x -mmt1 -bd -bso0 -bsp0 -o"$BENCH/out-7zz" "$archive"
            end=$(now_ms)
            sz+=("$((end - start))")

            rm -rf "$BENCH/out-ours" "$BENCH/out-ours.staging"
            # Wine's output goes to a file: its helpers would keep a pipe open.
            local rc=0 target archive_w
            target="$(out_w "$BENCH/out-ours")"
            archive_w="$(out_w "$archive")"
            start=$(now_ms)
            $pin wine "$exe" step "$archive_w" "$target" >"$BENCH/ours.out" 2>/dev/null </dev/null || rc=$?
            end=$(now_ms)
            procs+=("$((end - start))")
            if [ "$rc" -ne 0 ]; then
                echo "the installer's payload step failed with $rc" >&2
                exit 1
            fi
            read -r ms peak cores _ < <(tr -d '\r' <"$BENCH/ours.out" | tail -n1)
            ours+=("$ms")
            peaks+=("$peak")
        done
        if ! diff -r -q "$BENCH/out-ours" "$BENCH/out-7zz" >/dev/null; then
            echo "the two extractions of the ${s}x payload differ" >&2
            exit 1
        fi
        local sz_ms ours_ms proc_ms peak_max
        sz_ms=$(printf '%s\n' "${sz[@]}" | best)
        ours_ms=$(printf '%s\n' "${ours[@]}" | best)
        proc_ms=$(printf '%s\n' "${procs[@]}" | best)
        peak_max=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n1)
        echo "$s $(stat -c %s "$archive") $(stat -c %s "$BENCH/solid-$s.7z") $sz_ms $ours_ms $peak_max $cores $proc_ms" \
            >>"$BENCH/rows.txt"
    done
}

# Whole silent installs of each payload, timed as processes.
run_installs() {
    local pin="$1"
    for s in $SIZES; do
        local copy="$BENCH/Tirvo_win-$s.exe"
        if [ ! -f "$copy" ] || [ "$copy" -ot "$installer" ] || [ "$copy" -ot "$BENCH/payload-$s.7z" ]; then
            wine "$exe" installer "$(out_w "$installer")" "$(out_w "$BENCH/payload-$s.7z")" "$(out_w "$copy")" \
                >/dev/null 2>&1 </dev/null
        fi
        local times=() rss=()
        for _ in $(seq "$RUNS"); do
            # A fresh machine each time: no earlier install to remove first.
            wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tirvo_Browser_cn' /f \
                >/dev/null 2>&1 </dev/null || true
            rm -rf "$WINEPREFIX/drive_c/ProgramData/Tirvo"*
            /usr/bin/time -f "%e %M" -o "$BENCH/install.time" $pin wine "$copy" -silentInstall \
                >"$BENCH/install.out" 2>&1 </dev/null || true
            [ -f "$WINEPREFIX/drive_c/ProgramData/Tirvo浏览器/Tirvo_Browser.exe" ] ||
                { echo "the ${s}x silent install left no browser" >&2; exit 1; }
            read -r secs kib < <(tail -n1 "$BENCH/install.time")
            times+=("$secs")
            rss+=("$kib")
        done
        echo "$s $(printf '%s\n' "${times[@]}" | sort -g | head -n1) $(printf '%s\n' "${rss[@]}" | sort -n | tail -n1)" \
            >>"$BENCH/installs.txt"
    done
}

report() {
    local title="$1"
    python3 - "$BENCH/rows.txt" "$BENCH/installs.txt" "$title" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
installs = {l.split()[0]: l.split()[1:] for l in open(sys.argv[2]) if l.strip()}
print(sys.argv[3])
print("%-8s %12s %11s %13s %16s %7s %16s %7s %13s %15s %14s" % ("payload", "archive MB", "vs solid", "7zz x -mmt1",
      "installer step", "ratio", "as a process", "ratio", "peak WS MiB", "silent install", "install RSS"))
for s, size, solid, sz, ours, peak, cores, proc in rows:
    secs, kib = installs.get(s, ["?", "0"])
    print("%-8s %12.1f %+10.2f%% %10.0f ms %13.0f ms %7.2f %13.0f ms %7.2f %13.1f %13s s %10.1f MiB" % (
        s + "x", int(size) / 1e6, (int(size) / int(solid) - 1) * 100, float(sz), float(ours),
        float(ours) / float(sz), float(proc), float(proc) / float(sz), int(peak) / 2**20, secs, int(kib) / 1024))
peaks = [int(r[5]) for r in rows]
print("targets: ratio <= 0.4 on 4 or more cores and <= 1.0 on one, archive <= +3 %%, peak <= 160 MiB, "
      "peaks within 10 %% of each other (spread here %.1f %%)" % ((max(peaks) / min(peaks) - 1) * 100))
PY
}

# The two LZMA loops side by side, pinned to one processor.
run_loops() {
    local cpu="${BENCH_LOOP_CPU:-$(( $(nproc) - 1 ))}"
    echo "LZMA loops on processor $cpu (taskset), best of $RUNS runs each"
    printf '%-8s %16s %16s %11s\n' payload "installer loop" "SDK loop" "time saved"
    for s in $SIZES; do
        local archive="$BENCH/payload-$s.7z" ours=() sdk=()
        for _ in $(seq "$RUNS"); do
            for which in ours sdk; do
                local program="$exe"
                [ "$which" = sdk ] && program="$portable_exe"
                rm -rf "$BENCH/out-$which" "$BENCH/out-$which.staging"
                local rc=0
                taskset -c "$cpu" wine "$program" step "$(out_w "$archive")" "$(out_w "$BENCH/out-$which")" \
                    >"$BENCH/loop.out" 2>/dev/null </dev/null || rc=$?
                if [ "$rc" -ne 0 ]; then
                    echo "the payload step ($which loop) failed with $rc" >&2
                    exit 1
                fi
                local ms
                read -r ms _ < <(tr -d '\r' <"$BENCH/loop.out" | tail -n1)
                if [ "$which" = ours ]; then ours+=("$ms"); else sdk+=("$ms"); fi
            done
        done
        if ! diff -r -q "$BENCH/out-ours" "$BENCH/out-sdk" >/dev/null; then
            echo "the two loops unpacked the ${s}x payload differently" >&2
            exit 1
        fi
        local a b
        a=$(printf '%s\n' "${ours[@]}" | sort -g | head -n1)
        b=$(printf '%s\n' "${sdk[@]}" | sort -g | head -n1)
        python3 -c 'import sys; s, a, b = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]); print("%-8s %13.0f ms %13.0f ms %9.1f %%" % (s + "x", a, b, (1 - a / b) * 100))' "$s" "$a" "$b"
    done
}

if [ "$MODE" = loops ]; then
    run_loops
    exit 0
fi

rm -f "$BENCH/rows.txt" "$BENCH/installs.txt"
run_payloads ""
run_installs ""
report "cores: $(nproc)"
for cpus in ${BENCH_CORES:-}; do
    rm -f "$BENCH/rows.txt" "$BENCH/installs.txt"
    run_payloads "taskset -c $cpus"
    run_installs "taskset -c $cpus"
    report "pinned to processors $cpus (taskset)"
done
