# What every benchmark starts with, sourced right after `set -euo pipefail`:
# its folders, the build it measures, and the checks that stop it before it
# measures half a build.
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(dirname "$SCRIPTS")"
export BUILD_DIR="${BUILD_DIR:?BUILD_DIR must name the build folder}"

# needs_built FILE...: stops unless the build made each of them.
needs_built() {
    local f
    for f in "$@"; do
        [ -e "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
    done
}

# needs_tool COMMAND PACKAGE: stops unless COMMAND is there.
needs_tool() {
    command -v "$1" >/dev/null || { echo "$1 is needed (package $2)" >&2; exit 1; }
}

# on_display ARGS...: runs the benchmark again inside its own virtual display
# when none is set, for the programs it measures show windows.
on_display() {
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
    fi
}
