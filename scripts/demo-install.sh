#!/bin/bash
# Runs the installer silently in a fresh Wine prefix and shows what it did:
# the install folder, the registry entries, the shortcuts and the programs it
# started (the sample payload's stand-ins log their command lines).
# Meant to run inside xvfb-run, after a build (BUILD_DIR names it).
set -uo pipefail
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
export BUILD_DIR="${BUILD_DIR:?BUILD_DIR must name the build folder}"
export WINEPREFIX="$BUILD_DIR/wine/demo-prefix"
export TIRVO_WINE_HOME="$BUILD_DIR/wine/demo-home"
source "$SCRIPTS/wine-env.sh"
export WINEDEBUG=-all

bash "$SCRIPTS/make-prefix.sh" >/dev/null || exit 1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

drive_c="$WINEPREFIX/drive_c"
log="$BUILD_DIR/wine/demo-install.log"
installer="$(winepath -w "$BUILD_DIR/bin/Tirvo_win.exe" 2>/dev/null)"
echo "== running Tirvo_win.exe -silentInstall"
timeout 180 wine "$installer" -silentInstall >"$log" 2>&1 </dev/null
rc=$?
echo "exit code: $rc"
# The programs it started end on their own; the server ends with the last
# of them (bounded wait).
timeout 60 wineserver -w >/dev/null 2>&1 || true

folder="$(find "$drive_c" -maxdepth 4 -type d -name 'Tirvo浏览器' -path '*ProgramData*' -o -maxdepth 5 -type d -name 'Tirvo浏览器' -path '*Application Data*' 2>/dev/null | head -n1)"
echo
echo "== install folder: ${folder:-<none>}"
if [ -n "$folder" ]; then
    (cd "$folder" && find . -mindepth 1 | sort | sed 's/^\.\//   /')
    echo
    echo "== conf.json"
    cat "$folder/conf.json"; echo
    echo
    echo "== programs started (command lines the stand-ins received)"
    for f in "$folder"/*.log; do
        [ -f "$f" ] || continue
        sed "s/^/   $(basename "$f" .exe.log): /" "$f"
    done
fi

echo
echo "== registry"
for key in 'HKCU\Software\Tirvo_Browser_cn' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tirvo_Browser_cn'; do
    echo "[$key]"
    wine reg query "$key" 2>/dev/null </dev/null | iconv -f GB18030 -t UTF-8 | tr -d '\r' | grep -aE 'REG_' | sed 's/^ */   /'
done

echo
echo "== shortcuts"
find "$drive_c/users" -name '*.lnk' 2>/dev/null | sed "s|$drive_c/|   C:/|" | sort
exit $rc
