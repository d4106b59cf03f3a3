#include "holding_folder.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "browser_places.h"
#include "our_install.h"
#include "file_services.h"
#include "install_leftovers.h"
#include "tree_walk.h"
#include "restart_deletion.h"

bool IsHoldingFolderName(const wchar_t* name) {
    const size_t prefix = wcslen(kHoldingFolderPrefix);
    if (!name || _wcsnicmp(name, kHoldingFolderPrefix, prefix) != 0) return false;
    const wchar_t* digits = name + prefix;
    size_t count = 0;
    while (iswxdigit(digits[count]) && digits[count] < 0x80) ++count;
    return count >= 1 && count <= 4 && _wcsicmp(digits + count, L".tmp") == 0;
}

bool MakeHoldingFolder(const wchar_t* folder, PathBuffer& holding) {
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetTempFileNameW(folder, kHoldingFolderPrefix, 0, name)) return false;  // reserves the name as a file
    DeleteFileW(name);
    return CreateDirectoryW(name, nullptr) && holding.assign(name);
}

bool DeleteTreeNowOrAtRestart(const wchar_t* tree, bool markWhatStays) {
    if (IsFile(tree)) {
        DeleteFileForce(tree);
    } else {
        DeleteDirectoryTree(tree);
    }
    if (GetFileAttributesW(tree) == INVALID_FILE_ATTRIBUTES) {
        // Marks an earlier try left on it would otherwise delete whatever
        // takes its name before the next restart (a new kept install, a new
        // holding folder).
        ForgetRestartDeletionsIn(tree);
        return true;
    }
    // Only an administrator may mark; a refused mark leaves the folder to the
    // next start of an updater or installer.
    if (markWhatStays) MarkTreeForDeletionAtRestart(tree);
    return false;
}

namespace {

// The names of folder that a holding folder or its reserved name may have.
std::vector<std::wstring> HoldingNames(const wchar_t* folder) {
    std::vector<std::wstring> names, holding;
    ListFolderItems(folder, names);
    for (const std::wstring& name : names)
        if (IsHoldingFolderName(name.c_str())) holding.push_back(name);
    return holding;
}

// Each is held through the install folder, itself held, from its check until
// it is gone: a folder or file put in its name meanwhile is never what goes.
void RemoveHoldingItems(const JudgedInstall& install, const std::vector<std::wstring>& names, bool markWhatStays) {
    for (const std::wstring& name : names) {
        PathBuffer path;
        HeldItem holding;
        TreeItemKind kind = TreeItemKind::kLink;
        LARGE_INTEGER size = {};
        if (!IsHoldingFolderName(name.c_str()) || !JoinPath(install.path(), name.c_str(), path) ||
            !holding.OpenItem(install.held(), name.c_str(), kind))
            continue;
        if (kind == TreeItemKind::kFolder) {
            if (g_leftoverJudged) g_leftoverJudged(path.c_str());
            if (DeleteHeldTree(holding))
                ForgetRestartDeletionsIn(path.c_str());
            else if (markWhatStays && holding.handle() != INVALID_HANDLE_VALUE)
                MarkTreeForDeletionAtRestart(path.c_str());
        } else if (kind == TreeItemKind::kFile && GetFileSizeEx(holding.handle(), &size) && size.QuadPart == 0) {
            // The name a holding folder's making reserves is an empty file
            // until the folder takes it: a making cut in between leaves it.
            holding.Delete();
        }
    }
}

}  // namespace

bool HasHoldingFolderNames(const wchar_t* folder) { return !HoldingNames(folder).empty(); }

void RemoveHoldingFolders(const wchar_t* folder, bool markWhatStays) {
    const std::vector<std::wstring> names = HoldingNames(folder);
    if (names.empty()) return;
    JudgedInstall install;
    if (install.Judge(folder)) RemoveHoldingItems(install, names, markWhatStays);
}

void RemoveHoldingFolders(const JudgedInstall& install, bool markWhatStays) {
    if (install.IsOurs()) RemoveHoldingItems(install, HoldingNames(install.path()), markWhatStays);
}
