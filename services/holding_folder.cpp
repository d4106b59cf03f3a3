#include "holding_folder.h"

#include <windows.h>

#include <cwchar>

#include "file_services.h"
#include "restart_deletion.h"

bool DeleteTreeNowOrAtRestart(const wchar_t* tree) {
    DeleteDirectoryTree(tree);
    if (GetFileAttributesW(tree) == INVALID_FILE_ATTRIBUTES) return true;
    // Only an administrator may mark; a refused mark leaves the folder to the
    // next start of an updater or installer.
    MarkTreeForDeletionAtRestart(tree);
    return false;
}

void RemoveHoldingFolders(const wchar_t* folder) {
    PathBuffer pattern;
    if (!pattern.assign(folder) || !pattern.appendPath(kHoldingFolderPrefix) || !pattern.append(L"*.tmp")) return;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        PathBuffer path;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !path.assign(folder) ||
            !path.appendPath(data.cFileName))
            continue;
        DeleteTreeNowOrAtRestart(path.c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
}
