#include "install_leftovers.h"

#include <cwchar>
#include <string>

#include "browser_places.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "holding_folder.h"

bool KeptInstallName(const wchar_t* folder, int number, PathBuffer& out) {
    PathBuffer name;
    if (number < 1 || number > kKeptInstallNames || !NormaliseFolder(folder, name) ||
        !LastPartIs(name.c_str(), BrowserFolderName()) || !name.append(L".earlier"))
        return false;
    if (number > 1 && (!name.append(L'.') || !name.append(wchar_t(L'0' + number)))) return false;
    return out.assign(name.c_str());
}

bool FreeKeptInstallName(const wchar_t* folder, PathBuffer& out) {
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer name;
        if (KeptInstallName(folder, number, name) && !PathExists(name.c_str())) return out.assign(name.c_str());
    }
    return false;
}

bool StagingFolderFor(const wchar_t* folder, PathBuffer& out) {
    PathBuffer path;
    if (!NormaliseFolder(folder, path)) return false;
    // A drive's root has nothing beside it on the same volume.
    bool driveRoot = path.size() <= 3 && path.c_str()[1] == L':';
    if (driveRoot) return path.appendPath(L"~tirvo.staging") && out.assign(path.c_str());
    return path.append(L".staging") && out.assign(path.c_str());
}

bool ClearInstallLeftovers(const wchar_t* folder, bool markWhatStays) {
    InstallLock lock(folder);
    if (!lock.Take(0)) return false;
    bool cleared = true;
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer kept;
        if (KeptInstallName(folder, number, kept) && PathExists(kept.c_str()) &&
            !DeleteTreeNowOrAtRestart(kept.c_str(), markWhatStays))
            cleared = false;
    }
    // An install that did not end by its own road (ended from outside) left
    // the folder it unpacked into.
    PathBuffer staging;
    if (LastPartIs(folder, BrowserFolderName()) && StagingFolderFor(folder, staging) && PathExists(staging.c_str()) &&
        !DeleteTreeNowOrAtRestart(staging.c_str(), markWhatStays))
        cleared = false;
    RemoveHoldingFolders(folder, markWhatStays);
    return cleared;
}
