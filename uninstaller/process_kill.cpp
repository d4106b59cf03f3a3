/*
 * Ends every other running process whose executable name matches exactly, by walking a snapshot of
 * the process list and terminating each match in turn.
 */
#include "process_kill.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

bool KillProcessesByName(const wchar_t* name) {
    if (!name) return false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    bool matched = false;
    bool allEnded = true;
    // The walk stops at the first match that cannot be opened or terminated, so later matches keep
    // running.
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok && allEnded; ok = Process32NextW(snapshot, &entry)) {
        // The caller never ends itself by its own name.
        if (entry.th32ProcessID == self || wcscmp(entry.szExeFile, name) != 0) continue;
        matched = true;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        allEnded = process && TerminateProcess(process, 0);
        if (process) CloseHandle(process);
    }
    CloseHandle(snapshot);
    // No running match returns false, the same as a failed termination.
    return matched && allEnded;
}
