#!/bin/bash
# Each shipped program must run alone on a bare Windows: it may import only
# DLLs that every Windows from XP on has. A dynamic C++ runtime, pthread or
# zlib import would pass under Wine (which ships its own) and fail on users'
# machines, so it is checked here, on the files themselves.
set -u
ALLOWED="kernel32 user32 gdi32 gdiplus advapi32 shell32 shlwapi ole32 oleaut32 comctl32 comdlg32
msimg32 imm32 winhttp iphlpapi wtsapi32 psapi version crypt32 ws2_32 msvcrt"
# Functions that came with Vista or later: importing one keeps a program from
# starting on XP (they must be looked up at run time instead).
NEWER_THAN_XP="GetTickCount64 InitializeSRWLock AcquireSRWLockExclusive AcquireSRWLockShared
ReleaseSRWLockExclusive ReleaseSRWLockShared InitializeConditionVariable SleepConditionVariableCS
SleepConditionVariableSRW WakeConditionVariable WakeAllConditionVariable InitOnceExecuteOnce
InitOnceBeginInitialize FlsAlloc FlsGetValue FlsSetValue FlsFree CreateSymbolicLinkW
GetFinalPathNameByHandleW QueryFullProcessImageNameW CancelIoEx CompareStringEx LCIDToLocaleName
LocaleNameToLCID GetLocaleInfoEx GetFileInformationByHandleEx SetFileInformationByHandle
CreateEventExW CreateMutexExW CreateSemaphoreExW GetErrorMode SHCreateItemFromParsingName
SHGetKnownFolderPath WTSQueryUserToken"
status=0
for exe in "$@"; do
    dlls="$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//')"
    if [ -z "$dlls" ]; then echo "$exe: no import table read"; status=1; continue; fi
    for dll in $dlls; do
        if ! grep -qw "$dll" <<<"$ALLOWED"; then
            echo "$(basename "$exe"): imports $dll.dll, which a bare Windows lacks"
            status=1
        fi
    done
    functions="$(i686-w64-mingw32-objdump -p "$exe" | awk '/^\t[0-9a-f]+\t +[0-9]+  [A-Za-z_]/{print $3}')"
    for f in $functions; do
        if grep -qw "$f" <<<"$NEWER_THAN_XP"; then
            echo "$(basename "$exe"): imports $f, which Windows XP lacks"
            status=1
        fi
    done
    echo "$(basename "$exe"): $(echo $dlls)"
done
exit $status
