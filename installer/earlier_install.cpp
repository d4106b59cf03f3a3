#include "earlier_install.h"

#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "browser_places.h"
#include "browser_setup.h"
#include "debug_log.h"
#include "file_services.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "holding_folder.h"
#include "install_leftovers.h"
#include "kept_tree.h"
#include "move_record.h"
#include "our_install.h"
#include "installer_state.h"
#include "kept_keys.h"
#include "owner_trust.h"
#include "product_identity.h"
#include "registry_services.h"
#include "restart_deletion.h"
#include "tree_walk.h"

namespace {

// The values of the key at root\path, added to keys. True
// when there is no such key, too.
bool KeepKey(HKEY root, const wchar_t* path, std::vector<KeptKey>& keys) {
    HKEY key;
    LONG opened = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;  // nothing to keep
    if (opened != ERROR_SUCCESS) return false;
    KeptKey copy{root, path, {}, {}};
    DWORD count = 0, longestName = 0, longestData = 0;
    bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                               &longestData, nullptr, nullptr) == ERROR_SUCCESS;
    for (DWORD i = 0; ok && i < count; ++i) {
        std::wstring name(longestName + 1, L'\0');
        KeptValue value{L"", 0, std::vector<BYTE>(longestData + 1)};
        DWORD nameLength = longestName + 1, dataSize = longestData + 1;
        ok = RegEnumValueW(key, i, &name[0], &nameLength, nullptr, &value.type, value.data.data(), &dataSize) ==
             ERROR_SUCCESS;
        value.name.assign(name.c_str(), nameLength);
        value.data.resize(dataSize);
        copy.values.push_back(value);
    }
    RegCloseKey(key);
    if (ok) keys.push_back(copy);
    return ok;
}

bool WriteKeys(const wchar_t* path, const std::vector<KeptKey>& keys) {
    const std::string bytes = KeptKeysBytes(keys);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    if (!ok) DeleteFileForce(path);
    return ok;
}

// The kept keys of a kept install; a file too large to be one of ours is
// not read. False when they are not all there (keys holds what was read).
bool ReadKeys(const wchar_t* path, std::vector<KeptKey>& keys) {
    const DWORD kLargestFile = 16u << 20;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0, size = GetFileSize(file, &high);
    std::string bytes;
    bool read = size != INVALID_FILE_SIZE && high == 0 && size <= kLargestFile;
    if (read) {
        bytes.resize(size);
        DWORD got = 0;
        read = size == 0 || (ReadFile(file, &bytes[0], size, &got, nullptr) && got == size);
    }
    CloseHandle(file);
    return read && ReadKeptKeys(bytes, keys);
}

// The identity of the folder an install was kept from, in the kept install
// beside its keys: a put-back after a cut of the earlier uninstaller finds
// that very folder half emptied, and only that one may move aside for it.
const wchar_t kKeptFolderIdentityName[] = L"folder.identity";

bool WriteFolderIdentity(const wchar_t* path, const ItemIdentity& identity) {
    char text[40];
    const int length = wsprintfA(text, "%08lx %08lx %08lx", identity.volume, identity.indexHigh, identity.indexLow);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, text, DWORD(length), &written, nullptr) && written == DWORD(length) &&
              FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok) DeleteFileForce(path);
    return ok;
}

// Empty when the kept install holds none (or not in its form).
ItemIdentity ReadFolderIdentity(const wchar_t* path) {
    ItemIdentity identity;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return identity;
    char text[28] = {};
    DWORD got = 0;
    const bool read = ReadFile(file, text, 27, &got, nullptr) && got == 26;
    CloseHandle(file);
    unsigned long parts[3];
    char end = 0;
    if (read && sscanf(text, "%8lx %8lx %8lx%c", &parts[0], &parts[1], &parts[2], &end) == 3) {
        identity.volume = parts[0];
        identity.indexHigh = parts[1];
        identity.indexLow = parts[2];
    }
    return identity;
}

// The identity of the folder the kept files go back as, in the kept install
// from before the first of them moves until setup.exe has been started from
// that very folder: while it is there with the keys, the put-back is
// unfinished, and whichever start finishes it registers the browser again.
const wchar_t kPutBackFolderIdentityName[] = L"put-back.identity";

bool MarkPutBackFolder(const wchar_t* kept, const ItemIdentity& identity) {
    PathBuffer path;
    if (identity.empty() || !JoinPath(kept, kPutBackFolderIdentityName, path)) return false;
    // One an earlier try of this put-back wrote (in a kept install of ours).
    DeleteFileW(path.c_str());
    if (WriteFolderIdentity(path.c_str(), identity)) return true;
    DebugLog(L"[Tirvo_setup]: %s cannot be written: error %lu\n", path.c_str(), GetLastError());
    return false;
}

// setup.exe starts only from the folder the kept files went back as, held by
// that identity until it has started: one put in its name since is someone
// else's, and nothing of it runs. False when the folder is not that one; a
// setup.exe there that does not start is only logged (StartBrowserSetup): a
// next start would find it no different.
bool StartSetupOfPutBack(const wchar_t* folder, const ItemIdentity& identity) {
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!identity.empty() && held.Open(folder, kind) && kind == TreeItemKind::kFolder &&
        held.identity() == identity) {
        StartBrowserSetup(folder);
        return true;
    }
    DebugLog(L"[Tirvo_setup]: %s is not the folder put back: its setup program is not started\n", folder);
    return false;
}

// The folder of an interrupted kept install, half emptied by the earlier
// uninstaller a cut stopped: held (remnant) when it is the very folder the
// install was kept from, no install of ours any more, and nothing in it a
// user's. The put-back then moves it aside as it would the folder its own
// install secured. Any other folder of that name is found, not made: false.
bool HoldKeptFromRemnant(const wchar_t* kept, const wchar_t* folder, HeldItem& remnant) {
    PathBuffer identityFile;
    ItemIdentity keptFrom;
    if (JoinPath(kept, kKeptFolderIdentityName, identityFile)) keptFrom = ReadFolderIdentity(identityFile.c_str());
    TreeItemKind kind = TreeItemKind::kLink;
    PathBuffer spelled;
    if (keptFrom.empty() || !remnant.Open(folder, kind) || kind != TreeItemKind::kFolder ||
        remnant.identity() != keptFrom || HoldsInstallPrograms(folder, spelled) ||
        !IsTreeAndAboveOwnedByTrusted(folder)) {
        remnant.Close();
        return false;
    }
    DebugLog(L"[Tirvo_setup]: %s is what the earlier uninstaller left of the install kept in %s\n", folder, kept);
    return true;
}

// The kept files become the folder again by one rename, through a hold of
// them given the install's security first: a put-back ended at any moment
// leaves them whole in the kept install or whole in place, never split, and
// the next start finishes it. Only the folder this run has held since it
// secured it (secured) may stand in that name: it moves aside into the kept
// install, to go with it (or, where the system refuses to move it, what was
// kept goes back into it). So too the very folder the install was kept
// from, held the same way, that a cut of the earlier uninstaller left half
// emptied (HoldKeptFromRemnant). Any other folder of that name was found, not
// made: nothing goes into it, and the kept install stays the way back. An
// empty one goes first: nothing is lost with it, and only a folder nobody
// else holds goes.
bool PutBackFiles(const wchar_t* kept, const wchar_t* files, const wchar_t* folder, HeldItem* secured,
                  MoveRecord* undo) {
    // The earlier uninstaller marked what it could not delete for the next
    // restart: those marks would take what goes back. Taken back on disk
    // first, or nothing goes back: the kept install stays whole beside.
    if (!ForgetRestartDeletionsIn(folder)) {
        DebugLog(L"[Tirvo_setup]: restart deletions in %s kept: %s not put back\n", folder, kept);
        return false;
    }
    const bool held = secured && secured->handle() != INVALID_HANDLE_VALUE;
    const DWORD there = GetFileAttributesW(folder);
    if (!held && there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) &&
        !(there & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveDirectoryW(folder);
    if (PathExists(folder)) {
        if (!held || IdentityOf(folder) != secured->identity()) {
            DebugLog(L"[Tirvo_setup]: %s is not the folder this install secured: %s not put back\n", folder, kept);
            return false;
        }
        // An undo's record under way in the folder becomes the put-back's in
        // one step: a cut from here on leaves the kept files to put back on
        // record, never the folder short of them with none. (Moved aside with
        // the folder, it goes with the kept install; its caller ends it.)
        if (!MarkPutBackFolder(kept, secured->identity())) return false;
        const bool handed = undo && undo->HandOver(folder, files, MoveKind::kPutBack);
        PathBuffer aside;
        if (!JoinPath(kept, L"replaced", aside) || PathExists(aside.c_str()) ||
            !MoveStepAllowed(folder, aside.c_str()) || !secured->RenameTo(aside.c_str())) {
            // Item by item, under a record the next start finishes by: the
            // kept install stays whole meanwhile, keys and all.
            InstallFolderSecurity security(g_installer.IsAdmin);
            MoveRecord own;
            MoveRecord& record = handed ? *undo : own;
            if (!handed && !record.Begin(folder, files, MoveKind::kPutBack, g_installer.IsAdmin)) {
                DebugLog(L"[Tirvo_setup]: no record of the put-back in %s: %s not put back\n", folder, kept);
                return false;
            }
            if (PutBackTree(files, folder, true, security.attributes())) return record.End();
            record.Leave();
            return false;
        }
    }
    HeldItem keptFiles;
    if (!SecureInstallFolder(files, g_installer.IsAdmin, &keptFiles) ||
        !MarkPutBackFolder(kept, keptFiles.identity()) || !keptFiles.RenameTo(folder)) {
        DebugLog(L"[Tirvo_setup]: %s cannot go back to %s: error %lu\n", files, folder, GetLastError());
        return false;
    }
    return true;
}

// One put-back for both roads: the failed install's own, and the next
// start's after an install was ended from outside. False when nothing was
// put back, or its keys not surely: the kept install then stays the way back.
// filesInPlace: the files are back already (a put-back the next start
// finished, FinishInterruptedMove).
bool PutBackKept(const wchar_t* kept, const wchar_t* folder, const wchar_t* desktopLink, const wchar_t* menuFolder,
                 HeldItem* secured, bool filesInPlace = false, MoveRecord* undo = nullptr) {
    PathBuffer files, link, menu, keysFile, putBackFolder;
    if (!JoinPath(kept, L"files", files) || !JoinPath(kept, L"desktop.lnk", link) ||
        !JoinPath(kept, L"menu", menu) || !JoinPath(kept, kKeptKeysFileName, keysFile) ||
        !JoinPath(kept, kPutBackFolderIdentityName, putBackFolder))
        return false;
    // Without its files, a kept install either had no folder, or its files
    // are back in place already and a put-back ended before the rest.
    const bool hadFiles = PathExists(files.c_str());
    if (hadFiles && !filesInPlace) {
        if (!PutBackFiles(kept, files.c_str(), folder, secured, undo)) return false;
        if (g_putBackFilesInPlace) g_putBackFilesInPlace(folder);
    }
    if (PathExists(link.c_str()) && *desktopLink) {
        DeleteNamedFile(desktopLink);  // a link in its name stays, and is not followed
        WaitingOutBriefHold([&] { return MoveFileExW(link.c_str(), desktopLink, MOVEFILE_COPY_ALLOWED) != FALSE; });
    }
    if (PathExists(menu.c_str()) && *menuFolder) PutBackTree(menu.c_str(), menuFolder, false, nullptr);
    std::vector<KeptKey> keys;
    if (!ReadKeys(keysFile.c_str(), keys))
        DebugLog(L"[Tirvo_setup]: the kept keys in %s are damaged: %u put back\n", kept, unsigned(keys.size()));
    bool keysBack = true;
    for (const KeptKey& copy : keys) {
        // Made with its place's security, never the kept one: the kept file
        // is not proof of who wrote it, and an access list that let every
        // user change the entry would let them choose what its removal runs.
        HKEY key;
        if (g_createRegistryKey(copy.root, copy.path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
            DebugLog(L"[Tirvo_setup]: cannot make %s again\n", copy.path);
            keysBack = false;
            continue;
        }
        for (const KeptValue& value : copy.values)
            RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), DWORD(value.data.size()));
        // On disk before the kept copy goes: a cut after would lose both.
        if (g_flushRegistryKey(key) != ERROR_SUCCESS) keysBack = false;
        RegCloseKey(key);
    }
    // Its setup program's removal ran with the uninstaller: registered again,
    // from the folder its files went back as (none went back without that
    // mark). Not started, the put-back is not done with.
    const bool registered =
        !PathExists(putBackFolder.c_str()) || StartSetupOfPutBack(folder, ReadFolderIdentity(putBackFolder.c_str()));
    if (registered) DeleteFileW(putBackFolder.c_str());
    // Put back: the kept install is now a leftover like any other. Keys not
    // surely back, or no registration started, keep it the way back, for the
    // next start to finish (false: it is not done with).
    if (keysBack && registered) DeleteFileForce(keysFile.c_str());
    return keysBack && registered;
}

}  // namespace

EarlierInstall::~EarlierInstall() { Discard(); }

void EarlierInstall::Discard() {
    // A kept link of a file that something holds open cannot go yet: it goes
    // at the next restart, or with the next install's start. Deleted through
    // the hold it has had since its making, while it has one.
    if (!kept_.empty() && held_.handle() != INVALID_HANDLE_VALUE)
        DeleteLeftover(held_, true);
    else if (!kept_.empty())
        DeleteLeftover(kept_.c_str(), true, LeftoverOrigin::kMadeByThisRun);
    held_.Close();
    kept_.clear();
}

bool EarlierInstall::Keep(const wchar_t* folder) {
    const LanguageRecord& language = *ProgramLanguage();
    bool ok = NormaliseFolder(folder, folder_) && DesktopLinkPath(g_installer.IsAdmin, language, desktopLink_) &&
              StartMenuFolderPath(language, menuFolder_);
    // Beside the folder, on its volume: links need no copy there. A leftover
    // of an earlier run that cannot go yet, or anything of someone else's,
    // keeps its name, and this one takes the next.
    PathBuffer files, link, menu, keysFile, identityFile;
    ok = ok && FreeKeptInstallName(folder_.c_str(), kept_) && JoinPath(kept_.c_str(), L"files", files) &&
         JoinPath(kept_.c_str(), L"desktop.lnk", link) && JoinPath(kept_.c_str(), L"menu", menu) &&
         JoinPath(kept_.c_str(), kKeptKeysFileName, keysFile) &&
         JoinPath(kept_.c_str(), kKeptFolderIdentityName, identityFile);
    if (!ok) {
        kept_.clear();
        return false;
    }
    ok = MakeLeftoverFolder(kept_.c_str(), g_installer.IsAdmin, &held_);
    if (!ok) kept_.clear();
    if (ok && PathExists(folder_.c_str())) {
        const ItemIdentity keptFrom = IdentityOf(folder_.c_str());
        ok = !keptFrom.empty() && WriteFolderIdentity(identityFile.c_str(), keptFrom) &&
             KeepTree(folder_.c_str(), files.c_str(), true);
    }
    if (ok && PathExists(desktopLink_.c_str())) ok = KeepFile(desktopLink_.c_str(), link.c_str());
    if (ok && PathExists(menuFolder_.c_str())) ok = KeepTree(menuFolder_.c_str(), menu.c_str(), false);
    std::vector<KeptKey> keys;
    ok = ok && KeepKey(HKEY_CURRENT_USER, kBrowserUninstallKey, keys) && KeepKey(HKEY_CURRENT_USER, kProductKey, keys);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        // Parents first: the order they are made again in.
        for (auto key = std::rbegin(kBrowserKeys); key != std::rend(kBrowserKeys); ++key)
            ok = ok && KeepKey(root, *key, keys);
    // Last: a kept install with its keys is a whole one, the way back.
    ok = ok && WriteKeys(keysFile.c_str(), keys);
    if (!ok) DebugLog(L"[Tirvo_setup]: the earlier install in %s cannot be kept\n", folder);
    return ok;
}

void (*g_putBackFilesInPlace)(const wchar_t* folder) = nullptr;

void EarlierInstall::PutBack(HeldItem& secured, MoveRecord* undo) {
    // Not put back, it stays whole, keys and all: the next start's way back.
    if (!kept_.empty() &&
        !PutBackKept(kept_.c_str(), folder_.c_str(), desktopLink_.c_str(), menuFolder_.c_str(), &secured, false,
                     undo)) {
        held_.Close();
        kept_.clear();
    }
}

bool PutBackInterruptedInstall(const wchar_t* folder, const wchar_t* finishedFrom) {
    // The newest: an older one still there is one whose install went on.
    PathBuffer newest;
    // But for the one whose files a finished put-back has just put back.
    PathBuffer finishedKept;
    if (!finishedFrom || !*finishedFrom || !FolderOfPath(finishedFrom, finishedKept) ||
        !IsInterruptedKeptInstall(finishedKept.c_str()))
        finishedKept.clear();
    newest.assign(finishedKept.c_str());
    FILETIME newestTime = {0, 0};
    for (int number = 1; finishedKept.empty() && number <= kKeptInstallNames; ++number) {
        PathBuffer kept, keysFile;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!KeptInstallName(folder, number, kept) || !IsInterruptedKeptInstall(kept.c_str()) ||
            !JoinPath(kept.c_str(), kKeptKeysFileName, keysFile) ||
            !GetFileAttributesExW(keysFile.c_str(), GetFileExInfoStandard, &data))
            continue;
        if (newest.empty() || CompareFileTime(&data.ftLastWriteTime, &newestTime) > 0) {
            newest.assign(kept.c_str());
            newestTime = data.ftLastWriteTime;
        }
    }
    if (newest.empty()) return false;
    PathBuffer spelled, desktopLink, menuFolder;
    const LanguageRecord& language = *ProgramLanguage();
    if (!NormaliseFolder(folder, spelled)) return false;
    if (!DesktopLinkPath(g_installer.IsAdmin, language, desktopLink)) desktopLink.clear();
    if (!StartMenuFolderPath(language, menuFolder)) menuFolder.clear();
    DebugLog(L"[Tirvo_setup]: putting back the install %s kept\n", newest.c_str());
    // Found, not made by this run: it is held while it goes back, and only
    // what no user owns any part of goes back into the install folder.
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!held.Open(newest.c_str(), kind) || kind != TreeItemKind::kFolder ||
        !IsInterruptedKeptInstall(newest.c_str()) || !IsTreeAndAboveOwnedByTrusted(newest.c_str()))
        return false;
    // A cut while the earlier uninstaller deleted left the very folder kept
    // from, short of programs: it moves aside into the kept install, to go
    // with it, as the folder an install secured would.
    HeldItem remnant;
    const bool remnantHeld = finishedKept.empty() && PathExists(spelled.c_str()) &&
                             HoldKeptFromRemnant(newest.c_str(), spelled.c_str(), remnant);
    return PutBackKept(newest.c_str(), spelled.c_str(), desktopLink.c_str(), menuFolder.c_str(),
                       remnantHeld ? &remnant : nullptr, !finishedKept.empty());
}
