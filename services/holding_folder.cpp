#include "holding_folder.h"

#include <windows.h>

#include <cwchar>

#include "debug_log.h"
#include "file_services.h"

namespace {

bool IsDotEntry(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

// Marks every file below folder, then each folder after its contents, to be
// deleted when Windows next starts: the system takes the marks in order, and
// a folder goes only once it is empty. Only an administrator may mark; a
// refused mark leaves the folder to the next start of an updater or installer.
void DeleteTreeAtRestart(const wchar_t* folder) {
    PathBuffer pattern;
    WIN32_FIND_DATAW entry;
    HANDLE search = INVALID_HANDLE_VALUE;
    if (pattern.assign(folder) && pattern.appendPath(L"*"))
        search = FindFirstFileW(pattern.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            PathBuffer child;
            if (IsDotEntry(entry.cFileName) || !child.assign(folder) || !child.appendPath(entry.cFileName)) continue;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                DeleteTreeAtRestart(child.c_str());
            else if (!MoveFileExW(child.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
                LogLastError();
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    if (!MoveFileExW(folder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) LogLastError();
}

}  // namespace

bool DeleteTreeNowOrAtRestart(const wchar_t* tree) {
    DeleteDirectoryTree(tree);
    if (GetFileAttributesW(tree) == INVALID_FILE_ATTRIBUTES) return true;
    DeleteTreeAtRestart(tree);
    return false;
}

void RemoveHoldingFolders(const wchar_t* folder, const wchar_t* keep) {
    PathBuffer pattern;
    if (!pattern.assign(folder) || !pattern.appendPath(kHoldingFolderPrefix) || !pattern.append(L"*.tmp")) return;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        PathBuffer path;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !path.assign(folder) ||
            !path.appendPath(data.cFileName) || (keep && _wcsicmp(path.c_str(), keep) == 0))
            continue;
        DeleteTreeNowOrAtRestart(path.c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
}
