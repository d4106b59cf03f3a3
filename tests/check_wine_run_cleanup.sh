#!/bin/bash
# A test program that leaves a process behind (a child that hangs, a program
# that never ends) must not leave it to outlive the test: CTest's emulator
# ends what the test started once the test program has ended. The search and
# the kill see only what this check started (its mark is in the environment
# of all it starts, at any depth): another tree testing beside it keeps its own.
set -u
SCRIPTS="$(cd "$(dirname "$0")/../scripts" && pwd)"
program="$1"
pattern="$(basename "$program") stay"
BUILD_DIR="${TIRVO_BUILD_DIR:-$(pwd)}"
source "$SCRIPTS/wine-env.sh"
mark="TIRVO_CLEANUP_CHECK=$$.$(date +%s%N)"
export "${mark?}"
left_children() {
    local pid
    for pid in $(wine_processes_with "$mark"); do
        { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "$pattern" && echo "$pid"
    done
}
# The control: started without the emulator, the child stays, and the search
# below must see it, or this test could never fail.
wine "$program" >/dev/null 2>&1 </dev/null
control=""
for _ in $(seq 300); do
    control="$(left_children)" && [ -n "$control" ] && break
    sleep 0.1
done
if [ -z "$control" ]; then
    echo "the search does not see the child left running"
    exit 1
fi
kill -KILL $control
bash "$SCRIPTS/wine-run.sh" "$program" || { echo "the program did not run"; exit 1; }
left="$(left_children)"
if [ -n "$left" ]; then
    echo "left running after the test: $left"
    kill -KILL $left
    exit 1
fi
echo "nothing left running"
