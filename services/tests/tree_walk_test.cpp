/*
 * Tests the tree walks against a folder that is swapped for a link in the middle of a walk.
 * g_treeWalkListed is a hook called after a walk lists a folder. Here it moves tree\d\s away and
 * puts a link to a separate precious folder at that path. DeleteDirectoryTree, KeepTree and
 * PutBackTree must each leave the precious folder's files byte for byte as they were, compared as
 * snapshots. A second test holds a file or folder open through another handle for a second and
 * checks that HeldItem::RenameTo waits the hold out.
 */
#include "tree_walk.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "file_services.h"
#include "helpers/test_support.h"
#include "kept_tree.h"

using testsupport::Exists;
using testsupport::MakeFolderLink;
using testsupport::ReadBytes;
using testsupport::RemoveHostLink;
using testsupport::ScratchFolder;

namespace {

// Every file below folder by its path below folder, with its bytes.
using Snapshot = std::map<std::wstring, std::string>;
// Recurses into each subfolder, extending below, so a file is keyed by its relative path such as
// d\s\inner.txt. A folder that cannot be listed adds nothing.
void AddFiles(const std::wstring& folder, const std::wstring& below, Snapshot& files) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = entry.cFileName;
        // Skipping the entries for the folder itself and its parent keeps the recursion from
        // looping forever.
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            AddFiles(folder + L"\\" + name, below + name + L"\\", files);
        else
            files[below + name] = ReadBytes(folder + L"\\" + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}
Snapshot FilesIn(const std::wstring& folder) {
    Snapshot files;
    AddFiles(folder, L"", files);
    return files;
}

// top.txt, d\f1.txt .. d\f4.txt, d\s\inner.txt, and extra when given.
void MakeInstallTree(const std::wstring& folder, const wchar_t* extra = nullptr) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\d").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\d\\s").c_str(), nullptr);
    e2e::WriteFileBytes(folder + L"\\top.txt", "top");
    for (int i = 1; i <= 4; ++i) e2e::WriteFileBytes(folder + L"\\d\\f" + std::to_wstring(i) + L".txt", "f");
    e2e::WriteFileBytes(folder + L"\\d\\s\\inner.txt", "inner");
    if (extra) e2e::WriteFileBytes(folder + L"\\" + extra, "added");
}

// The moment a walk has listed a folder d of the tree, d\s is moved away and
// a link to the precious folder outside takes its place.
struct Swap {
    // tree is the walked folder, precious is the link's target, and movedTo is where the real d\s
    // goes. done makes sure the swap happens only once.
    std::wstring tree, precious, movedTo;
    bool done = false;
} g_swap;

void SwapSubfolderForLink(const wchar_t* folder) {
    const wchar_t* last = wcsrchr(folder, L'\\');
    // Only a folder whose whole last part is "\d" triggers the swap. A folder named dd does not.
    if (g_swap.done || !last || wcscmp(last, L"\\d") != 0) return;
    g_swap.done = true;
    const std::wstring sub = g_swap.tree + L"\\d\\s";
    EXPECT_TRUE(MoveFileW(sub.c_str(), g_swap.movedTo.c_str()));
    EXPECT_TRUE(MakeFolderLink(sub, g_swap.precious));
}

struct SeamGuard {
    // The hook is installed for the guard's lifetime and cleared on exit, even when a walk fails
    // partway.
    SeamGuard() { g_treeWalkListed = SwapSubfolderForLink; }
    ~SeamGuard() { g_treeWalkListed = nullptr; }
};

}  // namespace

TEST(TreeWalk, AFolderSwappedForALinkWhileListedIsNeverFollowed) {
    struct Case {
        const char* walk;
        // run performs one walk with the hook installed, and check then inspects the tree or the
        // kept folder.
        void (*run)(const std::wstring& tree, const std::wstring& kept);
        void (*check)(const std::wstring& tree, const std::wstring& kept);
    } cases[] = {
        {"delete: the link's target is emptied",
         [](const std::wstring& tree, const std::wstring&) { EXPECT_EQ(DeleteDirectoryTree(tree.c_str()), 1); },
         [](const std::wstring& tree, const std::wstring&) {
             // The link itself may stay: Wine cannot remove a host link.
             EXPECT_FALSE(Exists(tree + L"\\top.txt"));
             EXPECT_FALSE(Exists(tree + L"\\d\\f1.txt"));
             EXPECT_FALSE(Exists(tree + L"\\d\\f4.txt"));
         }},
        {"keep: the link's target is linked into the kept tree",
         [](const std::wstring& tree, const std::wstring& kept) { KeepTree(tree.c_str(), kept.c_str(), true); },
         [](const std::wstring&, const std::wstring& kept) {
             Snapshot files = FilesIn(kept);
             EXPECT_EQ(files.count(L"top.txt"), 1u);
             EXPECT_EQ(files.count(L"d\\f4.txt"), 1u);
             // No kept path may start with d\s\, because that would mean the walk followed the
             // link.
             for (const auto& file : files) EXPECT_NE(file.first.find(L"d\\s\\"), 0u) << file.first.c_str();
             EXPECT_FALSE(Exists(kept + L"\\d\\s\\p1.txt"));
         }},
        {"put back: the link's target is cleared and filled",
         [](const std::wstring& tree, const std::wstring& kept) {
             // The kept tree has no added.txt, so putting it back must remove the tree's extra
             // file as well as fill in the rest.
             MakeInstallTree(kept);
             PutBackTree(kept.c_str(), tree.c_str(), true, nullptr);
         },
         [](const std::wstring& tree, const std::wstring&) {
             EXPECT_TRUE(Exists(tree + L"\\top.txt"));
             EXPECT_TRUE(Exists(tree + L"\\d\\f4.txt"));
             EXPECT_FALSE(Exists(tree + L"\\added.txt"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        // The case's index keeps each scratch folder name distinct.
        ScratchFolder scratch((L"tree_walk_" + std::to_wstring(&c - cases)).c_str());
        const std::wstring precious = scratch / L"precious", tree = scratch / L"tree", kept = scratch / L"kept";
        CreateDirectoryW(precious.c_str(), nullptr);
        CreateDirectoryW((precious + L"\\deep").c_str(), nullptr);
        e2e::WriteFileBytes(precious + L"\\p1.txt", "precious 1");
        e2e::WriteFileBytes(precious + L"\\deep\\p2.txt", "precious 2");
        const Snapshot before = FilesIn(precious);
        MakeInstallTree(tree, L"added.txt");
        // A fresh Swap resets done, so each case performs its own swap.
        g_swap = Swap{tree, precious, scratch / L"moved"};
        {
            SeamGuard seam;
            c.run(tree, kept);
        }
        EXPECT_TRUE(g_swap.done);
        // The precious folder must match its earlier snapshot exactly: no file missing, added or
        // changed.
        EXPECT_EQ(FilesIn(precious), before);
        c.check(tree, kept);
        // Removing the link here leaves only ordinary folders before the next case begins.
        RemoveHostLink(tree + L"\\d\\s");
    }
}

// A scanner or the indexer holding the item a moment (open, not shared for
// deleting) refuses the rename of a held item; it is tried again until the
// hold ends, as every other rename is.
TEST(HeldItem, ABriefHoldIsWaitedOutOnRename) {
    struct Case {
        const char* what;
        bool folder;
    } cases[] = {{"a file", false}, {"a folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch(L"held_item_rename");
        const std::wstring item = scratch / L"item", renamed = scratch / L"renamed";
        ASSERT_TRUE(c.folder ? CreateDirectoryW(item.c_str(), nullptr) != FALSE : e2e::WriteFileBytes(item, "x"));
        HeldItem held;
        TreeItemKind kind = TreeItemKind::kLink;
        ASSERT_TRUE(held.Open(item.c_str(), kind));
        // The handle shares read and write but not delete, so a rename is refused while it stays
        // open. Backup semantics lets the same call open a folder as well as a file.
        HANDLE scanner = CreateFileW(item.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, scanner);
        // The handle closes after a second, so RenameTo succeeds only if it keeps retrying for at
        // least that long.
        std::thread done([scanner] {
            Sleep(1000);
            CloseHandle(scanner);
        });
        EXPECT_TRUE(held.RenameTo(renamed.c_str()));
        done.join();
        EXPECT_TRUE(Exists(renamed));
        EXPECT_FALSE(Exists(item));
    }
}
