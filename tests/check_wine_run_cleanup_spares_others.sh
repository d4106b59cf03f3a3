#!/bin/bash
# The clean-up check of one build tree runs beside another tree's tests: a
# child left running in another prefix is that run's, and the check neither
# counts it nor ends it.
set -u
SCRIPTS="$(cd "$(dirname "$0")/../scripts" && pwd)"
program="$1"
BUILD_DIR="${TIRVO_BUILD_DIR:-$(pwd)}"
source "$SCRIPTS/wine-env.sh"
# Another tree's prefix: a copy of this one, which saves booting a new one.
other="$BUILD_DIR/wine/other-prefix.$$"
rm -rf "$other"
# Tests that run meanwhile delete their scratch files in the prefix: a file
# gone before cp reached it is one the copy does not need. Any other error
# fails the check.
copy_errors="$(LC_ALL=C cp -a "$WINEPREFIX" "$other" 2>&1 >/dev/null)" ||
    while IFS= read -r line; do
        case "$line" in
            *": No such file or directory") ;;
            *) echo "no copy of the prefix: $copy_errors"; exit 1 ;;
        esac
    done <<<"$copy_errors"
mark="TIRVO_OTHER_TREE=$$.$(date +%s%N)"
finish() {
    end_wine_processes "$mark"
    WINEPREFIX="$other" wineserver -k >/dev/null 2>&1
    rm -rf "$other" "$other.log"
}
trap finish EXIT
started=$(date +%s)
env "$mark" WINEPREFIX="$other" wine "$program" >"$other.log" 2>&1 </dev/null
pattern="$(basename "$program") stay"
others=""
# A new prefix's server boots its session first: under load that takes a while.
for _ in $(seq 300); do
    others="$(wine_processes_with "$mark" | while read -r pid; do
        { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "$pattern" && echo "$pid"; done)"
    [ -n "$others" ] && break
    sleep 0.1
done
if [ -z "$others" ]; then
    echo "the other prefix's child did not start ($(( $(date +%s) - started )) s); its wine said:"
    cat "$other.log"
    exit 1
fi
bash "$(dirname "$0")/check_wine_run_cleanup.sh" "$program" || { echo "the check failed beside another run"; exit 1; }
# A process ended by a signal can stay a zombie until it is reaped.
for pid in $others; do
    grep -q '^State:[[:space:]]*[SRD]' "/proc/$pid/status" 2>/dev/null ||
        { echo "the check ended another run's process $pid"; exit 1; }
done
echo "the other run's child is still running"
