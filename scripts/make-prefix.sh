#!/bin/bash
# Makes a fresh, throw-away 32-bit Wine prefix for one run: booted once,
# user folders made real (wineboot links them to $HOME), Chinese face names
# mapped to the CJK font the set-up installed.
set -euo pipefail
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
BUILD_DIR="${BUILD_DIR:?BUILD_DIR must name the build folder}"
source "$SCRIPTS/wine-env.sh"

rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
wineboot -i >"$BUILD_DIR/wine/wineboot.log" 2>&1
wineserver -w

users="$WINEPREFIX/drive_c/users"
for u in "$users"/*; do
    for f in "$u"/*; do
        if [ -L "$f" ]; then rm -f "$f"; mkdir -p "$f"; fi
    done
done

# Wine reads a .reg file in UTF-8 through the ANSI code page, which garbles
# the Chinese face names: the file goes as UTF-16 LE with a byte-order mark.
{
    printf '\xff\xfe'
    sed 's/$/\r/' <<'REG' | iconv -f UTF-8 -t UTF-16LE
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"微软雅黑"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"宋体"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"
"新宋体"="WenQuanYi Micro Hei"
"黑体"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
} > "$BUILD_DIR/wine/prefix-settings.reg"
wine regedit /S "$(winepath -w "$BUILD_DIR/wine/prefix-settings.reg" 2>/dev/null)" >/dev/null 2>&1
wineserver -w
echo "make-prefix: $WINEPREFIX ready"
