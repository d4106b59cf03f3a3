#include "kept_tree.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "debug_log.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "holding_folder.h"
#include "move_record.h"
#include "tree_walk.h"

namespace {

// Holding folders are an earlier update's leftovers, not the install: they
// are neither kept nor put back (a file held in one would keep the kept
// install from going, and block every later install).
bool IsHoldingFolderItem(const TreeItem& folder, bool topLevel) {
    return topLevel && folder.depth == 1 && IsHoldingFolderName(folder.name);
}

// Where an item of the walked tree goes in the other one.
bool PathIn(const wchar_t* tree, const TreeItem& item, PathBuffer& out) {
    return *item.relative ? JoinPath(tree, item.relative, out) : out.assign(tree);
}

// Only the install's own files and folders are kept: a link is nothing the
// install made, and what it points to is never kept.
class TreeKeeping : public TreeVisitor {
public:
    TreeKeeping(const wchar_t* to, bool topLevel) : to_(to), topLevel_(topLevel) {}
    bool ok = true;

    bool HoldsFiles() const override { return true; }
    void Item(const TreeItem& item) override {
        if (item.kind == TreeItemKind::kLink) {
            DebugLog(L"[Tirvo_setup]: %s is a link, not kept\n", item.path);
            if (item.depth == 0) ok = false;
            return;
        }
        PathBuffer kept;
        if (item.depth == 0 || !PathIn(to_, item, kept) || !KeepFile(item.path, kept.c_str())) ok = false;
    }
    bool Enter(const TreeItem& folder) override {
        if (IsHoldingFolderItem(folder, topLevel_)) return false;
        PathBuffer kept;
        if (PathIn(to_, folder, kept) && CreateDirectoryW(kept.c_str(), nullptr)) return true;
        ok = false;
        return false;
    }

private:
    const wchar_t* to_;
    bool topLevel_;
};

// Removes what is at path, whatever it is: a link as a link.
void RemoveItem(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveLink(path, attributes);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteDirectoryTree(path);
    } else {
        DeleteFileForce(path);
    }
}

// Walks the kept tree and holds the matching folder of the install open
// meanwhile, checked as the walk checks its own: nothing is put back into,
// nor removed through, a link.
class TreePuttingBack : public TreeVisitor {
public:
    TreePuttingBack(const wchar_t* to, bool topLevel, SECURITY_ATTRIBUTES* security)
        : to_(to), topLevel_(topLevel), security_(security) {}

    bool whole = true;

    // The kept file takes its name again as a link of it (a copy where a link
    // is refused): the kept install stays whole whenever the put-back is cut.
    // In an install folder, what has the name goes aside first and is let go
    // only once every kept file is in: a cut between the two steps leaves
    // nothing lost, for the next start to finish (move_record.h).
    void Item(const TreeItem& item) override {
        PathBuffer target;
        if (item.depth == 0 || item.kind != TreeItemKind::kFile ||
            !JoinPath(targets_.back()->path(), item.name, target))
            return;
        DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
            if (topLevel_) {
                MoveAside(target.c_str());
            } else {
                RemoveItem(target.c_str());
            }
        }
        // Still there: held open since before, it is the earlier file, never
        // replaced; a folder in a file's place is not.
        attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) whole = false;
            return;
        }
        if (!MoveStepAllowed(item.path, target.c_str()) || !KeepFile(item.path, target.c_str())) {
            DebugLog(L"[Tirvo_setup]: cannot put %s back\n", target.c_str());
            whole = false;
        }
    }

    // What the put-back moved aside goes once every kept file is in; what
    // something holds open goes at the restart, or with the next start.
    void LetGoOfAside() {
        if (!holding_.empty()) DeleteTreeNowOrAtRestart(holding_.c_str());
    }

    bool Enter(const TreeItem& folder) override {
        if (IsHoldingFolderItem(folder, topLevel_)) return false;
        PathBuffer target;
        std::unique_ptr<HeldItem> held(new HeldItem);
        if (!PathIn(to_, folder, target) || !HoldTarget(folder, target.c_str(), *held)) {
            DebugLog(L"[Tirvo_setup]: cannot put %s back\n", target.c_str());
            whole = false;
            return false;
        }
        RemoveAdded(folder, *held);
        targets_.push_back(std::move(held));
        return true;
    }

    void Leave(const TreeItem&) override { targets_.pop_back(); }

private:
    // The install's folder for a kept one, made again where the failed
    // install removed it; a link or a file in its place goes first.
    bool HoldTarget(const TreeItem& folder, const wchar_t* target, HeldItem& held) {
        for (int tries = 0; tries < 2; ++tries) {
            CreateDirectoryW(target, folder.depth == 0 ? security_ : nullptr);
            TreeItemKind kind = TreeItemKind::kLink;
            bool opened =
                folder.depth == 0 ? held.Open(target, kind) : held.OpenItem(*targets_.back(), folder.name, kind);
            if (!opened) return false;
            if (kind == TreeItemKind::kFolder) return true;
            RemoveItem(target);
        }
        return false;
    }

    // What the failed install added to the folder goes.
    void RemoveAdded(const TreeItem& kept, const HeldItem& target) {
        std::vector<std::wstring> names;
        if (!ListFolderItems(target.path(), names)) return;
        for (const std::wstring& name : names) {
            PathBuffer keptItem, item;
            if (!JoinPath(kept.path, name.c_str(), keptItem) || PathExists(keptItem.c_str()) ||
                !JoinPath(target.path(), name.c_str(), item))
                continue;
            if (topLevel_ && kept.depth == 0 && IsHoldingFolderName(name.c_str()) && IsFolder(item.c_str())) continue;
            if (topLevel_ && kept.depth == 0 && SameFolder(name.c_str(), kMoveRecordName)) continue;
            RemoveItem(item.c_str());
        }
    }

    // Into a holding folder of the install folder, under a name of its own.
    void MoveAside(const wchar_t* target) {
        PathBuffer aside;
        if ((holding_.empty() && !MakeHoldingFolder(to_, holding_)) ||
            !JoinPath(holding_.c_str(), std::to_wstring(++asideCount_).c_str(), aside) ||
            !MoveStep(target, aside.c_str()))
            DebugLog(L"[Tirvo_setup]: %s cannot be moved aside\n", target);
    }

    const wchar_t* to_;
    bool topLevel_;
    SECURITY_ATTRIBUTES* security_;
    std::vector<std::unique_ptr<HeldItem>> targets_;
    PathBuffer holding_;
    unsigned asideCount_ = 0;
};

}  // namespace

bool KeepFile(const wchar_t* from, const wchar_t* to) {
    return CreateHardLinkW(to, from, nullptr) || CopyFileW(from, to, TRUE);
}

bool KeepTree(const wchar_t* from, const wchar_t* to, bool topLevel) {
    TreeKeeping keeping(to, topLevel);
    return WalkTree(from, keeping) == TreeWalk::kWhole && keeping.ok;
}

bool PutBackTree(const wchar_t* kept, const wchar_t* to, bool topLevel, SECURITY_ATTRIBUTES* security) {
    TreePuttingBack puttingBack(to, topLevel, security);
    const bool whole = WalkTree(kept, puttingBack) == TreeWalk::kWhole && puttingBack.whole;
    puttingBack.LetGoOfAside();
    return whole;
}
