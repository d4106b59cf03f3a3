#!/bin/bash
# A test program that leaves a process behind (a child that hangs, a program
# that never ends) must not leave it to outlive the test: CTest's emulator
# ends what the test started once the test program has ended.
set -u
SCRIPTS="$(cd "$(dirname "$0")/../scripts" && pwd)"
program="$1"
pattern="$(basename "$program") stay"
# The control: started without the emulator, the child stays, and the search
# below must see it, or this test could never fail.
BUILD_DIR="${TIRVO_BUILD_DIR:-$(pwd)}"
source "$SCRIPTS/wine-env.sh"
wine "$program" >/dev/null 2>&1 </dev/null
control=""
for _ in $(seq 50); do
    control="$(pgrep -u "$(id -u)" -f "$pattern")" && break
    sleep 0.1
done
if [ -z "$control" ]; then
    echo "the search does not see the child left running"
    exit 1
fi
kill -KILL $control
bash "$SCRIPTS/wine-run.sh" "$program" || { echo "the program did not run"; exit 1; }
left="$(pgrep -u "$(id -u)" -f "$pattern")"
if [ -n "$left" ]; then
    echo "left running after the test: $left"
    kill -KILL $left
    exit 1
fi
echo "nothing left running"
