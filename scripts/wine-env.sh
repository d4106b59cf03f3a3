# Sourced by the scripts: the environment every Wine run of the project uses.
# BUILD_DIR must be set by the caller.
export WINEARCH=win32
export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/wine/prefix}"
# A scratch home so the prefix's desktop and documents are not the user's.
export HOME="${TIRVO_WINE_HOME:-$BUILD_DIR/wine/home}"
# No menu entries on the host, no Mono/Gecko prompts.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# Code page 936 and system language 0x0804, as on the product's users' machines.
export LC_ALL=zh_CN.UTF-8
# Keep module errors (a missing DLL); heap warnings catch buffer overruns.
export WINEDEBUG="${WINEDEBUG:-err+module,warn+heap,-fixme}"
