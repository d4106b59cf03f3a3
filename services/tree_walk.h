#pragma once
// A walk over a folder tree that acts only on what is really inside it, for
// every walk that deletes, keeps, puts back or marks. Each folder is held
// open while its items are visited (shared for reading and writing, not for
// deleting), so it cannot be renamed, removed or replaced meanwhile, and is
// checked through that handle to be a folder and not a link, at the place
// its name says. Windows opens a link itself when asked to
// (FILE_FLAG_OPEN_REPARSE_POINT); Wine opens a host symbolic link as its
// target, and only the path the handle stands for gives it away. A link is
// handed over as a link and never entered, even one put in place of a
// folder after its parent was listed.
#include <windows.h>

#include <string>

#include "fixed_string.h"

enum class TreeItemKind { kFile, kFolder, kLink };

struct TreeItem {
    const wchar_t* path;      // the full path
    const wchar_t* relative;  // the path below the walk's root; "" for the root
    const wchar_t* name;      // the last part; for the root, its whole path
    TreeItemKind kind;
    DWORD attributes;  // for a folder, as read through its handle
    int depth;         // 0 for the root, 1 for its items, ...
    // The item as held, opened with READ_CONTROL (so its owner can be read
    // from what was checked, not from whatever its name leads to later); a
    // folder's until Leave, a file's while Item runs. INVALID_HANDLE_VALUE for
    // a link and for a file a visitor does not hold.
    HANDLE handle = INVALID_HANDLE_VALUE;
};

class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // A file or a link. With HoldsFiles, a file is held open (and checked as
    // folders are) meanwhile, so that the file visited is the one listed.
    virtual void Item(const TreeItem& item) = 0;
    // A real folder, held open, before its items: false leaves it alone.
    virtual bool Enter(const TreeItem& folder) = 0;
    // The folder once its items are visited, still held: the last moment
    // its name surely stands for it.
    virtual void Leave(const TreeItem& folder) { (void)folder; }
    // The folder after Leave, held no longer, so that it can go.
    virtual void Left(const TreeItem& folder) { (void)folder; }
    virtual bool HoldsFiles() const { return false; }
};

enum class TreeWalk {
    kNothingThere,  // no such path (or it does not fit)
    kUnlisted,      // the root could not be opened or listed
    kPartly,        // something inside could not be opened or listed
    kWhole,         // the root and every folder entered were listed whole
};

// Walks the tree at root (in the one folder spelling: the entry itself, not
// what a trailing backslash resolves a link to). A root that is a file or a
// link is visited as an item.
TreeWalk WalkTree(const wchar_t* root, TreeVisitor& visitor);

// Removes a link as a link (a folder link with RemoveDirectoryW, else
// DeleteFileW), never touching what it points to. Wine cannot remove a host
// link: it then stays. True when it is gone.
bool RemoveLink(const wchar_t* path, DWORD attributes);

// The file system's own number for an item: its volume's serial and its
// index there. It stays while the item is renamed; an item made in its place,
// even under its name, has another. Empty for none.
struct ItemIdentity {
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    bool empty() const { return !volume && !indexHigh && !indexLow; }
    bool operator==(const ItemIdentity& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
    bool operator!=(const ItemIdentity& other) const { return !(*this == other); }
};

// The identity of the item at path itself (a link's own, not its target's),
// read without holding it: its holder's refusal to share it for deleting is
// no conflict. Empty when nothing is there or it cannot be read.
ItemIdentity IdentityOf(const wchar_t* path);

// An item held open as the walk holds it, and checked through its handle:
// the root of a walk, or an item of a held folder. A folder is opened to be
// listed, a file only to read its attributes (which no other program's open
// refuses); either with READ_CONTROL where the system grants it, so that its
// owner is read from the handle. Closed when it goes.
class HeldItem {
public:
    HeldItem() = default;
    HeldItem(const HeldItem&) = delete;
    HeldItem& operator=(const HeldItem&) = delete;
    ~HeldItem() { Close(); }
    // kind: kFolder or kFile when held; kLink (not held) when path is a link
    // or, in a folder, not the item its name says. False when path cannot be
    // opened.
    // access: rights asked for beyond listing it (to set its security, say).
    bool Open(const wchar_t* path, TreeItemKind& kind, DWORD access = 0);
    bool OpenItem(const HeldItem& folder, const wchar_t* name, TreeItemKind& kind);
    void Close();
    // The held folder or file renamed to the full path to (nothing there is
    // replaced), or deleted (a folder only when empty). Held without leave
    // to delete it, so that listing it stays possible, it is opened once
    // more with that leave and known again by its identity: an item put in
    // its place meanwhile is never what is renamed or deleted. Let go after.
    // A rename waits out a brief hold (WaitingOutBriefHold, file_services.h).
    // False when it was not renamed or deleted.
    bool RenameTo(const wchar_t* to);
    bool Delete();
    const wchar_t* path() const { return path_.c_str(); }
    HANDLE handle() const { return handle_; }
    DWORD attributes() const { return attributes_; }
    // What is held; empty when nothing is.
    const ItemIdentity& identity() const { return identity_; }

private:
    bool OpenAs(const wchar_t* path, const std::wstring* expectedFinal, TreeItemKind& kind, DWORD access = 0);
    // After a failed RenameTo or Delete: held again if it is still that item.
    void HoldAgain(const ItemIdentity& identity);
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    PathBuffer path_;
    std::wstring final_;  // the path Windows gives the handle; empty where it cannot tell (XP)
    DWORD attributes_ = 0;
    ItemIdentity identity_;
};

// Test seam: called with each folder a tree walk has listed, before its items are visited.
extern void (*g_treeWalkListed)(const wchar_t* folder);
