#include "install_leftovers.h"

#include <cwchar>
#include <string>
#include <vector>

#include "browser_places.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "holding_folder.h"
#include "restart_deletion.h"

namespace {

// ".<number>" after the first name of a numbered series.
bool AppendNumber(PathBuffer& name, int number) {
    return number == 1 || (name.append(L'.') && name.append(wchar_t(L'0' + number)));
}

// Clears what of ours lies beside folder; the caller knows folder is (or was,
// until a removal took it) an install of ours.
bool ClearLeftoversBeside(const wchar_t* folder, bool markWhatStays, bool interruptedToo) {
    InstallLock lock(folder);
    if (!lock.Take(0)) return false;
    bool cleared = true;
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer kept;
        if (KeptInstallName(folder, number, kept)) RemoveEmptyFolder(kept.c_str());
        if (KeptInstallName(folder, number, kept) && IsLeftoverOfOurs(kept.c_str()) &&
            (interruptedToo || !IsInterruptedKeptInstall(kept.c_str())) &&
            !DeleteLeftover(kept.c_str(), markWhatStays))
            cleared = false;
    }
    // An install that did not end by its own road (ended from outside) left
    // the folder it unpacked into.
    for (int number = 1; LastPartIs(folder, BrowserFolderName()) && number <= kStagingFolderNames; ++number) {
        PathBuffer staging;
        if (StagingFolderName(folder, number, staging)) RemoveEmptyFolder(staging.c_str());
        if (StagingFolderName(folder, number, staging) && IsLeftoverOfOurs(staging.c_str()) &&
            !DeleteLeftover(staging.c_str(), markWhatStays))
            cleared = false;
    }
    RemoveHoldingFolders(folder, markWhatStays);
    return cleared;
}

// The folder before a numbered suffix (".earlier", ".staging.2", ...) that
// ends path, compared as the file system does; false when path does not end
// in it.
bool FolderBeforeSuffix(const PathBuffer& path, const wchar_t* suffix, int number, PathBuffer& folder) {
    PathBuffer tail;
    if (!tail.assign(suffix) || !AppendNumber(tail, number) || path.size() <= tail.size()) return false;
    size_t head = path.size() - tail.size();
    return SameFolder(path.c_str() + head, tail.c_str()) && folder.assign(path.c_str(), head);
}

}  // namespace

bool KeptInstallName(const wchar_t* folder, int number, PathBuffer& out) {
    PathBuffer name;
    if (number < 1 || number > kKeptInstallNames || !NormaliseFolder(folder, name) ||
        !LastPartIs(name.c_str(), BrowserFolderName()) || !name.append(L".earlier") || !AppendNumber(name, number))
        return false;
    return out.assign(name.c_str());
}

bool FreeKeptInstallName(const wchar_t* folder, PathBuffer& out) {
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer name;
        if (KeptInstallName(folder, number, name) && !PathExists(name.c_str())) return out.assign(name.c_str());
    }
    return false;
}

bool StagingFolderName(const wchar_t* folder, int number, PathBuffer& out) {
    PathBuffer path;
    if (number < 1 || number > kStagingFolderNames || !NormaliseFolder(folder, path)) return false;
    // A drive's root has nothing beside it on the same volume.
    bool driveRoot = path.size() <= 3 && path.c_str()[1] == L':';
    bool named = driveRoot ? path.appendPath(L"~tirvo.staging") : path.append(L".staging");
    return named && AppendNumber(path, number) && out.assign(path.c_str());
}

bool StagingFolderFor(const wchar_t* folder, PathBuffer& out) { return StagingFolderName(folder, 1, out); }

bool MakeLeftoverFolder(const wchar_t* path) {
    PathBuffer mark;
    if (!JoinPath(path, kLeftoverMarkName, mark) || !CreateDirectoryW(path, nullptr)) return false;
    HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    RemoveDirectoryW(path);
    return false;
}

bool IsLeftoverOfOurs(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    PathBuffer mark;
    return JoinPath(path, kLeftoverMarkName, mark) && IsFile(mark.c_str());
}

void RemoveEmptyFolder(const wchar_t* path) {
    // The system removes only an empty folder: nothing of anyone's is lost.
    if (!IsLeftoverOfOurs(path) && IsFolder(path)) RemoveDirectoryW(path);
}

bool IsInterruptedKeptInstall(const wchar_t* path) {
    PathBuffer keys;
    return IsLeftoverOfOurs(path) && JoinPath(path, kKeptKeysFileName, keys) && IsFile(keys.c_str());
}

bool DeleteLeftover(const wchar_t* path, bool markWhatStays) {
    if (!PathExists(path)) return true;
    std::vector<std::wstring> names;
    bool rest = ListFolderItems(path, names);
    for (const std::wstring& name : names) {
        PathBuffer item;
        if (!SameFolder(name.c_str(), kLeftoverMarkName) &&
            (!JoinPath(path, name.c_str(), item) || !DeleteTreeNowOrAtRestart(item.c_str(), false)))
            rest = false;
    }
    // Only the mark is left: it goes with the folder.
    if (rest) return DeleteTreeNowOrAtRestart(path, markWhatStays);
    if (markWhatStays) MarkTreeForDeletionAtRestart(path);
    return false;
}

bool IsLeftoverName(const wchar_t* path) {
    PathBuffer spelled, folder;
    if (!NormaliseFolder(path, spelled)) return false;
    if (FolderOfPath(spelled.c_str(), folder) && LastPartIs(folder.c_str(), BrowserFolderName()) &&
        IsHoldingFolderName(spelled.c_str() + folder.size() + 1))
        return true;
    const struct {
        const wchar_t* suffix;
        int names;
    } series[] = {{L".earlier", kKeptInstallNames}, {L".staging", kStagingFolderNames}};
    for (const auto& leftovers : series)
        for (int number = 1; number <= leftovers.names; ++number)
            if (FolderBeforeSuffix(spelled, leftovers.suffix, number, folder) &&
                LastPartIs(folder.c_str(), BrowserFolderName()))
                return true;
    return false;
}

bool ClearInstallLeftovers(const wchar_t* folder, bool markWhatStays) {
    return IsOurInstallFolder(folder) && ClearLeftoversBeside(folder, markWhatStays, false);
}

bool ClearEveryLeftover(const wchar_t* folder, bool markWhatStays) {
    return ClearLeftoversBeside(folder, markWhatStays, true);
}
