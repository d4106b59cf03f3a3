#!/bin/bash
# Fetches the third-party sources the build compiles (JsonCpp, zlib with
# minizip, the LZMA SDK from 7zip, GoogleTest) as Debian source packages into
# _deps/src, which git ignores. Each package is unpacked once.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEST="$ROOT/_deps/src"
mkdir -p "$DEST"
cd "$DEST"

fetch() {   # fetch NAME LINKNAME
    local pkg="$1" link="$2"
    if [ -d "$link" ]; then return 0; fi
    local work; work="$(mktemp -d "$DEST/.fetch.XXXXXX")"
    ( cd "$work" && apt-get source --download-only "$pkg/bookworm" >/dev/null )
    local dsc; dsc="$(ls "$work"/*.dsc | head -n1)"
    ( cd "$work" && dpkg-source --no-check -x "$dsc" unpacked >/dev/null 2>&1 )
    mv "$work/unpacked" "$link"
    rm -rf "$work"
    echo "fetch-deps: $pkg ready in _deps/src/$link"
}

fetch libjsoncpp jsoncpp
fetch zlib zlib
fetch 7zip 7zip
fetch googletest googletest
