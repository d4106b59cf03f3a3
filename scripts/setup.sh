#!/bin/bash
# Prepares a Debian 12 machine (as root) for building and testing: i386
# architecture, source entries, the cross compiler, Wine, Xvfb and the locale.
# Every step is skipped when it is already done, so re-running costs seconds.
set -euo pipefail

PACKAGES=(cmake make g++-mingw-w64-i686 dpkg-dev xz-utils bzip2 wine wine32:i386
          wine64 xvfb xauth x11-apps xcompmgr imagemagick 7zip python3 openssl
          locales fonts-wqy-microhei libstb-dev gcc libc6-dev)

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need_update=1
fi

SRC_LIST=/etc/apt/sources.list.d/tirvo-deb-src.sources
if [ ! -f "$SRC_LIST" ]; then
    cat > "$SRC_LIST" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    need_update=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# Source indexes are needed by fetch-deps.sh even when every package is there.
if ! ls /var/lib/apt/lists/*_debian_dists_bookworm_main_source_Sources* >/dev/null 2>&1; then
    need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
    # Third-party lists on some machines cannot be reached; their failure must
    # not stop the set-up as long as Debian's own indexes arrive.
    apt-get update || true
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
echo "setup: machine ready"
