#!/bin/bash
# A test program that leaves a process behind (a child that hangs, a program
# that never ends) must not leave it to outlive the test: CTest's emulator
# ends what the test started once the test program has ended.
set -u
SCRIPTS="$(cd "$(dirname "$0")/../scripts" && pwd)"
program="$1"
bash "$SCRIPTS/wine-run.sh" "$program" || { echo "the program did not run"; exit 1; }
left="$(pgrep -u "$(id -u)" -f "$(basename "$program") stay")"
if [ -n "$left" ]; then
    echo "left running after the test: $left"
    kill -KILL $left
    exit 1
fi
echo "nothing left running"
