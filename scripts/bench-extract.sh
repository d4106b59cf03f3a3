#!/bin/bash
# Extraction benchmark (not a test): a ~100 MB synthetic payload of mixed
# compressible and incompressible files, packed like the browser payload
# (solid 7z, LZMA2, BCJ), unpacked once by the installer's extractor (under
# Wine) and once by Debian's 7zz with one thread; prints both times and the
# ratio (extractor / 7zz). Each side is run a few times and the best kept.
# Usage: BUILD_DIR=... bash scripts/bench-extract.sh   (after a build)
set -euo pipefail
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
export BUILD_DIR="${BUILD_DIR:?BUILD_DIR must name the build folder}"
BENCH="$BUILD_DIR/bench"
RUNS="${BENCH_RUNS:-3}"
export WINEPREFIX="$BUILD_DIR/wine/bench-prefix"
export TIRVO_WINE_HOME="$BUILD_DIR/wine/bench-home"
source "$SCRIPTS/wine-env.sh"
export WINEDEBUG=-all

exe="$BUILD_DIR/bin/bench_extract.exe"
[ -f "$exe" ] || { echo "missing $exe: build first" >&2; exit 1; }
mkdir -p "$BENCH"

if [ ! -f "$BENCH/payload.7z" ]; then
    echo "making the synthetic payload..."
    rm -rf "$BENCH/source"
    python3 - "$BENCH/source" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(2026)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 10)))).encode()
         for _ in range(5000)]
total = 0
i = 0
while total < 100 * 1024 * 1024:
    kind = i % 4
    folder = os.path.join(root, "dir%02d" % (i % 23), "sub%d" % (i % 5))
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(20 * 1024, 3 * 1024 * 1024)
    if kind == 0:    # incompressible (already-compressed media)
        data = os.urandom(size)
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
        data = (b"\x00\x01\x02\x03" * (size // 8)) + os.urandom(size - 4 * (size // 8))
        name = "data%04d.bin" % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    total += len(data)
    i += 1
print("files: %d, bytes: %d" % (i, total))
PY
    (cd "$BENCH/source" && 7zz a -t7z -ms=on -mf=BCJ -m0=LZMA2 -bd -bso0 -bsp0 "$BENCH/payload.7z" .)
fi
echo "archive: $(stat -c %s "$BENCH/payload.7z") bytes, unpacked: $(du -sb "$BENCH/source" | cut -f1) bytes"

best() { sort -n | head -n1; }

# 7zz, one thread, into a fresh folder each run.
sz_times=()
for _ in $(seq "$RUNS"); do
    rm -rf "$BENCH/out-7zz"
    start=$(date +%s%N)
    7zz x -mmt1 -bd -bso0 -bsp0 -o"$BENCH/out-7zz" "$BENCH/payload.7z"
    end=$(date +%s%N)
    sz_times+=("$(( (end - start) / 1000000 ))")
done
sz_ms=$(printf '%s\n' "${sz_times[@]}" | best)

# The installer's extractor under Wine (one wineserver kept; the time is
# measured inside the program, around ExtractArchive alone).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    bash "$SCRIPTS/make-prefix.sh" >/dev/null
fi
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
archive_w="$(winepath -w "$BENCH/payload.7z" 2>/dev/null)"
out_w="$(winepath -w "$BENCH/out-ours" 2>/dev/null)"
ours_times=()
for _ in $(seq "$RUNS"); do
    rm -rf "$BENCH/out-ours"; mkdir -p "$BENCH/out-ours"
    # Wine's output goes to a file: its helpers would keep a pipe open.
    rc=0
    wine "$exe" "$archive_w" "$out_w" >"$BENCH/ours.out" 2>/dev/null </dev/null || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "the installer's extractor failed with $rc" >&2
        exit 1
    fi
    ours_times+=("$(tr -d '\r' <"$BENCH/ours.out" | tail -n1)")
done
ours_ms=$(printf '%s\n' "${ours_times[@]}" | best)

if ! diff -r -q "$BENCH/out-ours" "$BENCH/out-7zz" >/dev/null; then
    echo "the two extractions differ" >&2
    exit 1
fi
printf '7zz x -mmt1:        %8.0f ms\n' "$sz_ms"
printf 'installer extractor: %8.0f ms\n' "$ours_ms"
python3 -c "import sys; print('ratio: %.2f (target <= 1.15)' % (float(sys.argv[1]) / float(sys.argv[2])))" "$ours_ms" "$sz_ms"
