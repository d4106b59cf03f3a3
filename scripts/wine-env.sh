# Sourced by the scripts: the environment every Wine run of the project uses.
# BUILD_DIR must be set by the caller.
export WINEARCH=win32
# Wine keeps a server's socket in a folder it makes under TMPDIR (the prefix's
# "wineserver" file names it) and leaves it when the server is killed; every
# process of a run must look in the same place. The first script of a run
# chooses the build's own folder, and what it starts inherits the choice.
if [ -z "${TIRVO_TMPDIR:-}" ]; then
    mkdir -p "$BUILD_DIR/tmp"
    TIRVO_TMPDIR="$(cd "$BUILD_DIR/tmp" && pwd)"
fi
mkdir -p "$TIRVO_TMPDIR"
export TIRVO_TMPDIR TMPDIR="$TIRVO_TMPDIR"
export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/wine/prefix}"
# A scratch home so the prefix's desktop and documents are not the user's.
export HOME="${TIRVO_WINE_HOME:-$BUILD_DIR/wine/home}"
# No menu entries on the host, no Mono/Gecko prompts.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# Code page 936 and system language 0x0804, as on the product's users' machines.
export LC_ALL=zh_CN.UTF-8
# Keep module errors (a missing DLL); heap warnings catch buffer overruns.
export WINEDEBUG="${WINEDEBUG:-err+module,warn+heap,-fixme}"

# wine_processes_with NAME=VALUE [keep-wine-programs]
#   Prints the ids of this user's Wine processes whose environment holds
#   NAME=VALUE. A process inherits the environment it was started with at any
#   depth, so a mark set before a run finds all that the run started, and
#   nothing of another run beside it. The wineserver is never listed; with
#   keep-wine-programs neither are Wine's own programs (C:\windows\...:
#   services, the desktop), which other tests of the prefix share.
wine_processes_with() {
    local mark="$1" keep="${2:-}" pid exe line
    for pid in $(pgrep -u "$(id -u)" 2>/dev/null); do
        [ "$pid" = "$$" ] && continue
        exe="$(readlink "/proc/$pid/exe" 2>/dev/null)" || continue
        case "${exe##*/}" in wineserver*) continue ;; wine*) ;; *) continue ;; esac
        # A process may end meanwhile: its files are then gone.
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF -- "$mark" || continue
        if [ -n "$keep" ]; then
            line="$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
            case "${line,,}" in 'c:\windows\'*) continue ;; esac
        fi
        echo "$pid"
    done
}

# end_wine_processes NAME=VALUE [keep-wine-programs]
#   Ends (SIGKILL) what wine_processes_with lists. A child that hangs between
#   Wine's fork and its exec (a C-library lock inherited in the middle of a
#   setenv) is no Windows process yet: wineserver -k cannot end it, this does.
end_wine_processes() {
    local pid
    for pid in $(wine_processes_with "$@"); do kill -KILL "$pid" 2>/dev/null; done
}
