#include "staged_install.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "browser_places.h"
#include "our_install.h"
#include "debug_log.h"
#include "file_services.h"
#include "folder_security.h"
#include "holding_folder.h"
#include "move_record.h"
#include "owner_trust.h"
#include "restart_deletion.h"

namespace {

struct Move {
    std::wstring from, to;
};

// One item's move; a failure says which item and why.
bool MoveItem(const wchar_t* from, const wchar_t* to) {
    if (MoveStep(from, to)) return true;
    DebugLog(L"[Tirvo_setup]: cannot move %s to %s: error %lu\n", from, to, GetLastError());
    LogLastError();
    return false;
}

}  // namespace

void (*g_stagedFolderPlaced)(const wchar_t* folder) = nullptr;
void (*g_placedFolderMade)(const wchar_t* folder) = nullptr;

namespace {

// Holds the empty folder just made at path (not shared for deleting): from
// here on nobody may swap another in its place. False when what is there is
// not a real, empty folder.
bool HoldMadeFolder(const wchar_t* path, HeldItem& hold) {
    TreeItemKind kind = TreeItemKind::kLink;
    std::vector<std::wstring> names;
    if (hold.Open(path, kind) && kind == TreeItemKind::kFolder && ListFolderItems(path, names) &&
        names.empty())
        return true;
    DebugLog(L"[Tirvo_setup]: %s is not the folder just made\n", path);
    hold.Close();
    return false;
}

}  // namespace

bool MakeStagingFolder(const wchar_t* folder, bool everyUser, PathBuffer& staging, PathBuffer& files,
                       HeldItem* holdStaging, HeldItem* holdFiles) {
    int besideOurs = -1;  // the install's whole walk, done once and only for a leftover
    for (int number = 1; number <= kStagingFolderNames; ++number) {
        PathBuffer name, inside;
        if (!StagingFolderName(folder, number, name) || !JoinPath(name.c_str(), L"files", inside)) return false;
        // A leftover of an interrupted run of ours goes, but only beside an
        // install of ours (as ClearInstallLeftovers clears): without one the
        // next name is taken, and the install's end clears it. What someone
        // else has under that name stays, and the next name is tried.
        RemoveEmptyFolder(name.c_str());
        if (IsLeftoverOfOurs(name.c_str())) {
            if (besideOurs < 0) besideOurs = IsOurInstallFolder(folder) ? 1 : 0;
            if (besideOurs) DeleteLeftover(name.c_str(), false);
        }
        if (!MakeLeftoverFolder(name.c_str(), everyUser, holdStaging)) continue;
        if (CreateInstallFolder(inside.c_str(), everyUser) &&
            (!holdFiles || HoldMadeFolder(inside.c_str(), *holdFiles)))
            return staging.assign(name.c_str()) && files.assign(inside.c_str());
        if (holdFiles) holdFiles->Close();
        if (holdStaging && holdStaging->handle() != INVALID_HANDLE_VALUE)
            DeleteLeftover(*holdStaging, false);
        else
            DeleteLeftover(name.c_str(), false, LeftoverOrigin::kMadeByThisRun);
        if (holdStaging) holdStaging->Close();
    }
    DebugLog(L"[Tirvo_setup]: no staging folder beside %s\n", folder);
    return false;
}

bool PlaceStagedFolder(const wchar_t* staging, const wchar_t* folder, bool everyUser, const ItemIdentity* secured,
                       HeldItem* stagingHeld, const JudgedInstall* judged, MoveRecord* undoRecord,
                       ItemIdentity* placedAs) {
    // Marks a removal left on the folder would take what is placed: they go,
    // on disk, before anything is, so that no moment after it (a power cut
    // included) leaves them for a restart. Kept, they leave nothing placed.
    if (!ForgetRestartDeletionsIn(folder)) {
        DebugLog(L"[Tirvo_setup]: restart deletions in %s kept: nothing placed\n", folder);
        return false;
    }
    // A first install: the staging folder becomes the folder by one rename,
    // of the very folder held since it was made when its maker holds it.
    const bool folderWasThere = PathExists(folder);
    const ItemIdentity stagingIdentity = stagingHeld ? stagingHeld->identity() : IdentityOf(staging);
    if (!folderWasThere && MoveStepAllowed(staging, folder) &&
        (stagingHeld ? stagingHeld->RenameTo(folder) : RenameWaitingOutBriefHold(staging, folder))) {
        if (placedAs) *placedAs = stagingIdentity;
        if (g_stagedFolderPlaced) g_stagedFolderPlaced(folder);
        return true;
    }
    std::vector<std::wstring> names;
    if (!ListFolderItems(staging, names)) return false;
    // A folder that was not there is made here, with the install's security,
    // or not used: one that appeared meanwhile is someone else's, who could
    // have filled it or still change it. One that was there must be the one
    // the caller secured before anything earlier was touched, held from here on.
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (folderWasThere && (!secured || !held.Open(folder, kind) || kind != TreeItemKind::kFolder ||
                           held.identity() != *secured)) {
        DebugLog(L"[Tirvo_setup]: %s is not the folder secured for the install: nothing placed\n", folder);
        return false;
    }
    bool folderIsNew = !folderWasThere && CreateInstallFolder(folder, everyUser);
    if (folderIsNew && g_placedFolderMade) g_placedFolderMade(folder);
    if (!folderWasThere && !folderIsNew) {
        DebugLog(L"[Tirvo_setup]: %s could not be made: nothing placed\n", folder);
        return false;
    }
    // Made here: held from now until it is filled, and only as the folder
    // just made (a real folder, empty, nobody else's): one swapped into its
    // name meanwhile is whoever's swapped it, and gets nothing.
    if (folderIsNew && (!HoldMadeFolder(folder, held) || !IsTreeAndAboveOwnedByTrusted(folder))) {
        DebugLog(L"[Tirvo_setup]: %s is not the folder made for the install: nothing placed\n", folder);
        return false;
    }
    // Item by item, each in two steps where the folder holds its name: the
    // record lets the next start finish a placing cut between them.
    MoveRecord own;
    MoveRecord& record = undoRecord && !folderIsNew ? *undoRecord : own;
    if (!IsFolder(folder) || !record.Begin(folder, staging, MoveKind::kPlace, everyUser)) {
        DebugLog(L"[Tirvo_setup]: no record of the placing in %s: nothing placed\n", folder);
        if (folderIsNew) held.Delete();
        return false;
    }

    PathBuffer holding;
    std::vector<Move> moves;
    bool placed = true;
    for (const std::wstring& name : names) {
        PathBuffer from, to;
        if (!JoinPath(staging, name.c_str(), from) || !JoinPath(folder, name.c_str(), to)) {
            DebugLog(L"[Tirvo_setup]: the path of %s does not fit\n", name.c_str());
            placed = false;
            break;
        }
        if (PathExists(to.c_str())) {
            PathBuffer held;
            if (holding.empty() && !MakeHoldingFolder(folder, holding)) {
                DebugLog(L"[Tirvo_setup]: no holding folder in %s: error %lu\n", folder, GetLastError());
                LogLastError();
                placed = false;
                break;
            }
            if (!JoinPath(holding.c_str(), name.c_str(), held) || !MoveItem(to.c_str(), held.c_str())) {
                placed = false;
                break;
            }
            moves.push_back({to.c_str(), held.c_str()});
        }
        // Renames only: the staging folder is on the folder's volume.
        if (!MoveItem(from.c_str(), to.c_str())) {
            placed = false;
            break;
        }
        moves.push_back({from.c_str(), to.c_str()});
    }

    if (!placed) {
        // Each item back in two steps too, under the same record: a cut
        // between them is finished forward by the next start.
        bool undone = true;
        for (auto it = moves.rbegin(); it != moves.rend(); ++it)
            if (!MoveStep(it->to.c_str(), it->from.c_str())) {
                DebugLog(L"[Tirvo_setup]: cannot move %s back\n", it->to.c_str());
                undone = false;
            }
        // What could not go back stays under the record, for the next start.
        // Undone whole, the record stays under way for the caller's put-back:
        // the folder is what the earlier uninstaller left of it.
        if (!undone) {
            record.Leave();
        } else if (&record != &own || record.End()) {
            if (!holding.empty()) RemoveDirectoryW(holding.c_str());
            if (folderIsNew) held.Delete();
        }
        return false;
    }
    if (g_stagedFolderPlaced) g_stagedFolderPlaced(folder);
    if (placedAs) *placedAs = held.identity();
    if (!record.End()) DebugLog(L"[Tirvo_setup]: the record of the placing in %s stays\n", folder);
    // This install's own among them: what cannot go yet is marked.
    if (judged && judged->IsOurs() && judged->held().identity() == held.identity()) {
        RemoveHoldingFolders(*judged);
    } else {
        RemoveHoldingFolders(folder);
    }
    return true;
}
