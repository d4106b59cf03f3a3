#include "process_kill.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "browser_places.h"
#include "debug_log.h"
#include "fixed_string.h"
#include "folder_spelling.h"

namespace {

enum class WalkEnd { kWalked, kOneNotEnded, kNoProcessList };

// Not in XP's kernel32: looked up when first needed, so the programs start there.
using QueryImageName = BOOL(WINAPI*)(HANDLE process, DWORD flags, LPWSTR name, PDWORD size);
QueryImageName SystemImageNameQuery() {
    static const QueryImageName query = reinterpret_cast<QueryImageName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
    return query;
}

// The rights ReadProgramPathOf needs. The query needs only the limited
// right, which the system grants on more processes than the right to read
// a process's memory.
DWORD PathQueryRights() {
    return SystemImageNameQuery() ? PROCESS_QUERY_LIMITED_INFORMATION : PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
}

// ReadProgramPath through a handle opened with PathQueryRights.
ProgramPathRead ReadProgramPathOf(HANDLE process, PathBuffer& out) {
    QueryImageName query = SystemImageNameQuery();
    PathBuffer program;
    DWORD length = DWORD(PathBuffer::capacity() + 1);
    bool read = query ? query(process, 0, program.data(), &length) != FALSE
                      : (length = GetModuleFileNameExW(process, nullptr, program.data(), length)) > 0;
    if (!read) return ProgramPathRead::kNotRead;
    program.syncLength();
    // In the one spelling: the system may give a path in another letter case
    // or through another drive than the folder it is compared with.
    return NormaliseFolder(program.c_str(), out) ? ProgramPathRead::kRead : ProgramPathRead::kNotRead;
}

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

// False once the process has ended (or is gone: ids in a process list may
// end before they are looked at); true while it runs or cannot be looked at.
bool StillRuns(DWORD id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no process of that id
    bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

// Ends every process but the spared ones whose program path matches, and
// waits for each to be gone. read: null reads through the walk's own handle. stopAtFailure: the walk ends at the first
// process that cannot be ended. unreadEnds: a process whose path cannot be
// read counts as ended (else as not ended while it still runs, and the walk
// goes on).
template <typename Matches>
WalkEnd EndProcesses(SparedStarters spared, bool stopAtFailure, bool unreadEnds, ProgramPathReader read,
                     Matches matches) {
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
        // Judged and ended through one handle: once no handle holds a process
        // that ended meanwhile, its id may go to another program, which a
        // second open by the id would end. Where ending is refused, the
        // program is still judged, and a match counts as not ended.
        HANDLE process =
            OpenProcess(PathQueryRights() | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        const bool mayEnd = process != nullptr;
        if (!process) process = OpenProcess(PathQueryRights(), FALSE, entry.th32ProcessID);
        PathBuffer program;
        ProgramPathRead got = read        ? read(entry.th32ProcessID, program)
                              : process ? ReadProgramPathOf(process, program)
                                        : ProgramPathRead::kNotOpened;
        bool ended = true;
        if (got == ProgramPathRead::kRead) {
            if (matches(program.c_str())) {
                // An ended program's file is free only once the wait sees it gone;
                // one that ended by itself meanwhile is as good as ended.
                ended = mayEnd && (TerminateProcess(process, 0) || WaitForSingleObject(process, 0) == WAIT_OBJECT_0);
                if (ended) WaitForSingleObject(process, 5000);
            }
        } else if (!unreadEnds && (mayEnd ? WaitForSingleObject(process, 0) == WAIT_TIMEOUT
                                          : StillRuns(entry.th32ProcessID))) {
            DebugLog(L"[Tirvo]: the program of process %lu (%s) could not be read: it may still run\n",
                     entry.th32ProcessID, entry.szExeFile);
            ended = false;
        }
        if (process) CloseHandle(process);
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

ProgramPathRead ReadProgramPath(DWORD processId, PathBuffer& out) {
    HANDLE process = OpenProcess(PathQueryRights(), FALSE, processId);
    if (!process) return ProgramPathRead::kNotOpened;
    ProgramPathRead got = ReadProgramPathOf(process, out);
    CloseHandle(process);
    return got;
}

int TerminateProcessesByPaths(const std::vector<std::wstring>& paths, SparedStarters spared) {
    if (paths.empty()) return 1;
    std::vector<std::wstring> spelled;
    for (const std::wstring& path : paths) {
        PathBuffer one;
        if (NormaliseFolder(path.c_str(), one)) spelled.emplace_back(one.c_str());
    }
    if (spelled.empty()) return 1;
    WalkEnd end = EndProcesses(spared, true, true, nullptr, [&](const wchar_t* program) {
        for (const std::wstring& path : spelled)
            if (SameFolder(program, path.c_str())) return true;
        return false;
    });
    return end == WalkEnd::kOneNotEnded ? 0 : 1;
}

int TerminateProcessByPath(const wchar_t* path) {
    return TerminateProcessesByPaths({path ? path : L""}, SparedStarters::kParent);
}

bool TerminateProcessesInFolder(const wchar_t* folder, SparedStarters spared) {
    return TerminateProcessesInFolder(folder, spared, nullptr);
}

bool TerminateProcessesInFolder(const wchar_t* folder, SparedStarters spared, ProgramPathReader read) {
    // The programs' paths and the folder are compared in the one spelling:
    // "C:/x", "C:\x\..\x" or a short name would match none of them.
    PathBuffer spelled;
    if (!NormaliseFolder(folder, spelled) || !LastPartIs(spelled.c_str(), BrowserFolderName())) return false;
    WalkEnd end = EndProcesses(spared, false, false, read, [&](const wchar_t* program) {
        return IsFolderOrInside(program, spelled.c_str()) && !SameFolder(program, spelled.c_str());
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
