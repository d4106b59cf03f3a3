#include "our_install.h"

#include <windows.h>

#include "browser_places.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "owner_trust.h"

namespace {

// A plain item: there, not a folder, not a link whose target lies elsewhere.
bool IsPlainFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

bool HoldsInstallPrograms(const wchar_t* folder, PathBuffer& spelled) {
    // The folder the system opens for the text: the name is checked on what
    // a removal would act on, not on how the text ends.
    if (!NormaliseFolder(folder, spelled) || !LastPartIs(spelled.c_str(), BrowserFolderName())) return false;
    // A link leads to a folder somewhere else, which no install made.
    DWORD attributes = GetFileAttributesW(spelled.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // One of these names is easily the user's own (an uninstall.exe of some
    // other program): only the whole set tells an install of ours.
    for (const wchar_t* program : kInstallPrograms) {
        PathBuffer path;
        if (!JoinPath(spelled.c_str(), program, path) || !IsPlainFile(path.c_str())) return false;
    }
    return true;
}

bool IsOurInstallFolder(const wchar_t* folder) {
    PathBuffer given;
    if (!HoldsInstallPrograms(folder, given)) return false;
    // Anyone may make a folder of this name and these files where a
    // machine-wide install goes, or put a file of theirs anywhere in an
    // install not secured: it is ours only where no user owns anything in
    // it. Whoever owns a folder above it can rename it aside and put their
    // own in its place. What acts on an install (its removal, the setup
    // program it runs, a new install's placing) would otherwise run or
    // delete what is theirs.
    return IsTreeAndAboveOwnedByTrusted(given.c_str());
}

bool IsDesktopHelperFolder(const wchar_t* folder) {
    // Named as the helper installs itself, so that an entry naming any other
    // folder runs no uninstall.exe found there, whoever made it.
    PathBuffer spelled, uninstaller;
    if (!NormaliseFolder(folder, spelled) || !IsNamedAsDesktopHelperFolder(spelled.c_str())) return false;
    DWORD attributes = GetFileAttributesW(spelled.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return JoinPath(spelled.c_str(), kUninstallProgram, uninstaller) && IsPlainFile(uninstaller.c_str()) &&
           IsTreeAndAboveOwnedByTrusted(spelled.c_str());
}

bool JudgedInstall::Judge(const wchar_t* folder) { return JudgeBy(folder, IsOurInstallFolder); }

bool JudgedInstall::JudgeDesktopHelper(const wchar_t* folder) { return JudgeBy(folder, IsDesktopHelperFolder); }

bool JudgedInstall::JudgeBy(const wchar_t* folder, bool (*rule)(const wchar_t*)) {
    Release();
    PathBuffer spelled;
    TreeItemKind kind = TreeItemKind::kLink;
    // Held first: the tree judged is the one held from here on.
    if (!NormaliseFolder(folder, spelled) || !held_.Open(spelled.c_str(), kind) || kind != TreeItemKind::kFolder ||
        !rule(spelled.c_str())) {
        Release();
        return false;
    }
    ours_ = true;
    return true;
}

bool JudgedInstall::JudgeHeld() {
    ours_ = held_.handle() != INVALID_HANDLE_VALUE && IsOurInstallFolder(held_.path());
    return ours_;
}

bool JudgedInstall::TakeAsMade() {
    PathBuffer spelled;
    ours_ = held_.handle() != INVALID_HANDLE_VALUE && HoldsInstallPrograms(held_.path(), spelled);
    return ours_;
}
