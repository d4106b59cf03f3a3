#include "process_kill.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "browser_places.h"
#include "fixed_string.h"
#include "folder_spelling.h"

namespace {

enum class WalkEnd { kWalked, kOneNotEnded, kNoProcessList };

// When the process was created, as one number; 0 when it cannot be read.
ULONGLONG CreationTime(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id);
    if (!process) return 0;
    FILETIME created, exited, kernel, user;
    ULONGLONG time = 0;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        time = (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(process);
    return time;
}

// The caller and the processes that started it, from a process snapshot.
// Ids are reused once a process is gone: a "starter" created after what it
// started is another program that took the id over, and the chain ends there.
std::vector<DWORD> SparedIds(HANDLE snapshot, SparedStarters spared) {
    std::vector<std::pair<DWORD, DWORD>> parents;  // (process, its parent)
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
        parents.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    std::vector<DWORD> ids{GetCurrentProcessId()};
    ULONGLONG childTime = CreationTime(ids.back());
    const size_t starters = spared == SparedStarters::kParent ? 1 : parents.size();
    while (ids.size() <= starters) {
        auto own = std::find_if(parents.begin(), parents.end(),
                                [&](const std::pair<DWORD, DWORD>& p) { return p.first == ids.back(); });
        if (own == parents.end() || own->second == 0) break;
        if (std::find(ids.begin(), ids.end(), own->second) != ids.end()) break;
        ULONGLONG time = CreationTime(own->second);
        if (time && childTime && time > childTime) break;
        ids.push_back(own->second);
        childTime = time;
    }
    return ids;
}

// Ends every process but the spared ones whose program path matches, and
// waits for each to be gone. stopAtFailure: the walk ends at the first
// process that cannot be ended.
template <typename Matches>
WalkEnd EndProcesses(SparedStarters spared, bool stopAtFailure, Matches matches) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return WalkEnd::kNoProcessList;
    const std::vector<DWORD> sparedIds = SparedIds(snapshot, spared);
    WalkEnd end = WalkEnd::kWalked;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == 0 ||
            std::find(sparedIds.begin(), sparedIds.end(), entry.th32ProcessID) != sparedIds.end())
            continue;
        // SYNCHRONIZE: an ended program's file is free only once the wait below sees it gone.
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE,
                                     FALSE, entry.th32ProcessID);
        if (!process) continue;
        PathBuffer program;
        DWORD length = GetModuleFileNameExW(process, nullptr, program.data(), DWORD(PathBuffer::capacity() + 1));
        bool match = false;
        if (length > 0) {
            program.syncLength();
            match = matches(program.c_str());
        }
        bool ended = !match || TerminateProcess(process, 0);
        if (match && ended) WaitForSingleObject(process, 5000);
        CloseHandle(process);
        if (!ended) {
            end = WalkEnd::kOneNotEnded;
            if (stopAtFailure) break;
        }
    }
    CloseHandle(snapshot);
    return end;
}

}  // namespace

bool KillProcessesByName(const wchar_t* name) {
    if (!name) return false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    bool matched = false;
    bool allEnded = true;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok && allEnded; ok = Process32NextW(snapshot, &entry)) {
        // The caller never ends itself by its own name.
        if (entry.th32ProcessID == self || wcscmp(entry.szExeFile, name) != 0) continue;
        matched = true;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        allEnded = process && TerminateProcess(process, 0);
        if (process) CloseHandle(process);
    }
    CloseHandle(snapshot);
    return matched && allEnded;
}

int TerminateProcessesByPaths(const std::vector<std::wstring>& paths, SparedStarters spared) {
    if (paths.empty()) return 1;
    WalkEnd end = EndProcesses(spared, true, [&](const wchar_t* program) {
        for (const std::wstring& path : paths)
            if (_wcsicmp(program, path.c_str()) == 0) return true;
        return false;
    });
    return end == WalkEnd::kOneNotEnded ? 0 : 1;
}

int TerminateProcessByPath(const wchar_t* path) {
    return TerminateProcessesByPaths({path ? path : L""}, SparedStarters::kParent);
}

bool TerminateProcessesInFolder(const wchar_t* folder, SparedStarters spared) {
    // The programs' paths are compared in the system's spelling: "C:/x" or
    // "\\?\C:\x" would match none of them.
    PathBuffer spelled;
    if (!NormaliseFolder(folder, spelled) || !LastPartIs(spelled.c_str(), BrowserFolderName())) return false;
    std::wstring prefix(spelled.c_str());
    prefix += L'\\';
    WalkEnd end = EndProcesses(spared, false, [&](const wchar_t* program) {
        return _wcsnicmp(program, prefix.c_str(), prefix.size()) == 0;
    });
    return end == WalkEnd::kWalked;
}

DWORD StarterProcessId() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const std::vector<DWORD> chain = SparedIds(snapshot, SparedStarters::kParent);
    CloseHandle(snapshot);
    if (chain.size() < 2) return 0;
    // Sparing may go by an id whose time cannot be read; telling the starter
    // apart may not.
    ULONGLONG starterTime = CreationTime(chain[1]), ownTime = CreationTime(chain[0]);
    return starterTime && ownTime && starterTime <= ownTime ? chain[1] : 0;
}
