#include "tree_walk.h"

#include <vector>

#include "debug_log.h"
#include "file_services.h"
#include "folder_spelling.h"

void (*g_treeWalkListed)(const wchar_t* folder) = nullptr;

namespace {

typedef DWORD(WINAPI* FinalPathFn)(HANDLE, LPWSTR, DWORD, DWORD);

// Vista and later: looked up, so that the programs still start on XP.
FinalPathFn FinalPathReader() {
    static const FinalPathFn read = reinterpret_cast<FinalPathFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    return read;
}

// The path Windows gives an open handle; empty when it cannot tell.
std::wstring FinalPath(HANDLE handle) {
    FinalPathFn read = FinalPathReader();
    if (!read) return std::wstring();
    std::wstring path(MAX_PATH + 8, L'\0');
    DWORD length = read(handle, &path[0], DWORD(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= path.size()) {
        path.assign(length + 1, L'\0');
        length = read(handle, &path[0], DWORD(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= path.size()) return std::wstring();
    path.resize(length);
    return path;
}

// Shared for reading and writing, never for deleting: while held, the item
// cannot be renamed, removed or replaced. Reading its data is what makes the
// hold count (an open for attributes alone takes part in no sharing).
// READ_CONTROL takes part in no sharing either; an item whose access list
// refuses it to this account is still held, its owner then unread.
HANDLE OpenNoFollow(const wchar_t* path, DWORD access) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (DWORD control : {DWORD(READ_CONTROL), DWORD(0)}) {
        handle = CreateFileW(path, access | control | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    return handle;
}

class Walker {
public:
    explicit Walker(TreeVisitor& visitor) : visitor_(visitor) {}
    bool whole = true, rootListed = true;

    // item is held: entered, walked, left and let go.
    void VisitFolder(HeldItem& folder, const TreeItem& item) {
        if (!visitor_.Enter(item)) return;
        WalkItems(folder, item.relative, item.depth + 1);
        visitor_.Leave(item);
        folder.Close();
        TreeItem gone = item;
        gone.handle = INVALID_HANDLE_VALUE;
        visitor_.Left(gone);
    }

private:
    void WalkItems(const HeldItem& folder, const wchar_t* relative, int depth) {
        std::vector<ListedItem> items;
        if (!ListFolderItems(folder.path(), items)) {
            whole = false;
            if (depth == 1) rootListed = false;
        }
        if (g_treeWalkListed) g_treeWalkListed(folder.path());
        for (const ListedItem& listed : items) {
            const wchar_t* name = listed.name.c_str();
            PathBuffer path, below;
            bool fits = JoinPath(folder.path(), name, path) &&
                        (*relative ? JoinPath(relative, name, below) : below.assign(name));
            if (!fits) {
                DebugLog(L"path too long, left in place: %s\\%s\n", folder.path(), name);
                whole = false;
                continue;
            }
            TreeItem item{path.c_str(), below.c_str(), name, TreeItemKind::kLink, listed.attributes, depth};
            bool listedAsFolder = (listed.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (listed.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                visitor_.Item(item);
                continue;
            }
            if (!listedAsFolder && !visitor_.HoldsFiles()) {
                item.kind = TreeItemKind::kFile;
                visitor_.Item(item);
                continue;
            }
            HeldItem held;
            if (!held.OpenItem(folder, name, item.kind)) {
                DebugLog(L"cannot open %s, left in place\n", path.c_str());
                LogLastError();
                whole = false;
                continue;
            }
            item.handle = held.handle();
            if (item.kind == TreeItemKind::kFolder) {
                item.attributes = held.attributes();
                VisitFolder(held, item);
                continue;
            }
            // A file in a folder's place: held only for a visitor that asks,
            // as the hold would refuse its deletion.
            if (!visitor_.HoldsFiles()) {
                held.Close();
                item.handle = INVALID_HANDLE_VALUE;
            }
            visitor_.Item(item);
        }
    }

    TreeVisitor& visitor_;
};

}  // namespace

ItemIdentity IdentityOf(const wchar_t* path) {
    ItemIdentity identity;
    // Attributes alone take part in no sharing.
    HANDLE item = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (item != INVALID_HANDLE_VALUE && GetFileInformationByHandle(item, &info)) {
        identity.volume = info.dwVolumeSerialNumber;
        identity.indexHigh = info.nFileIndexHigh;
        identity.indexLow = info.nFileIndexLow;
    }
    if (item != INVALID_HANDLE_VALUE) CloseHandle(item);
    return identity;
}

bool HeldItem::OpenAs(const wchar_t* path, const std::wstring* expectedFinal, TreeItemKind& kind, DWORD access) {
    Close();
    if (!path_.assign(path)) return false;
    handle_ = OpenNoFollow(path, FILE_LIST_DIRECTORY | access);  // FILE_READ_DATA for a file
    const bool reads = handle_ != INVALID_HANDLE_VALUE;
    if (!reads && GetLastError() == ERROR_SHARING_VIOLATION)
        // A file another program holds unshared for reading: checked all the
        // same, and that program's hold keeps it from being replaced.
        handle_ = OpenNoFollow(path, 0);
    BY_HANDLE_FILE_INFORMATION info;
    if (handle_ == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle_, &info)) {
        Close();
        return false;
    }
    attributes_ = info.dwFileAttributes;
    identity_.volume = info.dwVolumeSerialNumber;
    identity_.indexHigh = info.nFileIndexHigh;
    identity_.indexLow = info.nFileIndexLow;
    final_ = FinalPath(handle_);
    // Where Windows tells the handle's path, an item must be where its
    // folder and name say: under Wine a host link opens as its target.
    bool elsewhere = expectedFinal && !expectedFinal->empty() &&
                     (final_.empty() || !SameFolder(final_.c_str(), expectedFinal->c_str()));
    if ((attributes_ & FILE_ATTRIBUTE_REPARSE_POINT) || elsewhere) {
        Close();
        kind = TreeItemKind::kLink;
        return true;
    }
    kind = (attributes_ & FILE_ATTRIBUTE_DIRECTORY) ? TreeItemKind::kFolder : TreeItemKind::kFile;
    if (kind == TreeItemKind::kFolder && !reads) {
        Close();  // not held: it could still be replaced
        return false;
    }
    return true;
}

bool HeldItem::Open(const wchar_t* path, TreeItemKind& kind, DWORD access) {
    // Under Wine only the entry's own attributes tell a host link given as
    // the root: opened, it is its target.
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        Close();
        kind = TreeItemKind::kLink;
        return path_.assign(path);
    }
    return OpenAs(path, nullptr, kind, access);
}

bool HeldItem::OpenItem(const HeldItem& folder, const wchar_t* name, TreeItemKind& kind) {
    PathBuffer path;
    if (!JoinPath(folder.path(), name, path)) return false;
    std::wstring expected;
    if (!folder.final_.empty()) {
        expected = folder.final_;
        if (expected.back() != L'\\') expected += L'\\';
        expected += name;
    }
    return OpenAs(path.c_str(), &expected, kind);
}

namespace {

// The item at path, opened with leave to delete or rename it, when it is the
// one of identity (and no link); INVALID_HANDLE_VALUE otherwise.
HANDLE OpenToRemove(const wchar_t* path, const ItemIdentity& identity) {
    HANDLE item = OpenNoFollow(path, DELETE);
    BY_HANDLE_FILE_INFORMATION info;
    if (item != INVALID_HANDLE_VALUE && GetFileInformationByHandle(item, &info) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !identity.empty() &&
        info.dwVolumeSerialNumber == identity.volume && info.nFileIndexHigh == identity.indexHigh &&
        info.nFileIndexLow == identity.indexLow)
        return item;
    // A refused open keeps its error: a brief hold is told from another item.
    if (item == INVALID_HANDLE_VALUE) return item;
    CloseHandle(item);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool HeldItem::RenameTo(const wchar_t* to) {
    const ItemIdentity identity = identity_;
    Close();
    // Each try opens the item anew, so only that very item is renamed.
    const bool renamed = WaitingOutBriefHold([&] {
        HANDLE item = OpenToRemove(path_.c_str(), identity);
        if (item == INVALID_HANDLE_VALUE) return false;
        const bool done = RenameHeldItem(item, to);
        const DWORD error = GetLastError();
        CloseHandle(item);
        SetLastError(error);
        return done;
    });
    if (!renamed) HoldAgain(identity);
    return renamed;
}

bool HeldItem::Delete() {
    const ItemIdentity identity = identity_;
    Close();
    HANDLE item = OpenToRemove(path_.c_str(), identity);
    bool deleted = item != INVALID_HANDLE_VALUE && SetDeleteOnClose(item, true);
    if (item != INVALID_HANDLE_VALUE) CloseHandle(item);
    deleted = deleted && GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (!deleted) HoldAgain(identity);
    return deleted;
}

void HeldItem::HoldAgain(const ItemIdentity& identity) {
    const DWORD error = GetLastError();
    PathBuffer path;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!path.assign(path_.c_str()) || !Open(path.c_str(), kind) || identity_ != identity) Close();
    SetLastError(error);
}

void HeldItem::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    identity_ = ItemIdentity();
}

TreeWalk WalkTree(const wchar_t* root, TreeVisitor& visitor) {
    PathBuffer path;
    // Without its trailing backslash the path names the entry itself; with
    // it, a link would already be resolved to its target.
    if (!root || !NormaliseFolder(root, path)) return TreeWalk::kNothingThere;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return TreeWalk::kNothingThere;
    HeldItem held;
    TreeItem item{path.c_str(), L"", path.c_str(), TreeItemKind::kLink, attributes, 0};
    if (!held.Open(path.c_str(), item.kind)) return TreeWalk::kUnlisted;
    if (item.kind != TreeItemKind::kFolder) {
        held.Close();
        visitor.Item(item);
        return TreeWalk::kWhole;
    }
    item.attributes = held.attributes();
    item.handle = held.handle();
    Walker walker(visitor);
    walker.VisitFolder(held, item);
    if (!walker.rootListed) return TreeWalk::kUnlisted;
    return walker.whole ? TreeWalk::kWhole : TreeWalk::kPartly;
}

bool RemoveLink(const wchar_t* path, DWORD attributes) {
    DebugLog(L"removing link %s\n", path);
    // Its own attributes are left alone: a change could reach its target.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path) : DeleteFileW(path)) return true;
    LogLastError();
    return false;
}
