// The staged install's last step: the unpacked browser is put in place of the
// earlier one item by item, files in use are held aside, and any failure puts
// every item back where it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "folder_security.h"
#include "move_record.h"
#include "owner_trust.h"
#include "staged_install.h"

namespace {

using e2e::FileExists;
using e2e::FolderExists;
using e2e::WriteFileBytes;

std::string Narrow(const std::wstring& text) { return e2e::Utf8Of(text); }

using e2e::TreeSnapshot;

std::string Bytes(const std::wstring& path) {
    std::string bytes;
    e2e::ReadFileBytes(path, bytes);
    return bytes;
}

// The holding folders ("old*.tmp") in folder.
std::vector<std::wstring> HoldingFolders(const std::wstring& folder) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\old*.tmp").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do found.push_back(folder + L"\\" + data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

// Holds a file open as a running program's image is held: it cannot be
// replaced or deleted, but it can be renamed; with share none, not even that.
// A folder (FILE_FLAG_BACKUP_SEMANTICS) held without FILE_SHARE_DELETE cannot
// be renamed, as Windows keeps a folder with an open file in it.
class HeldFile {
public:
    HeldFile(const std::wstring& path, DWORD share, DWORD flags = 0) {
        handle_ = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    }
    ~HeldFile() { Release(); }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The test user is an administrator: a staging folder made for this user is
// checked as that user's own run, not elevated, checks it.
struct PerUserRun {
    PerUserRun() { SetMachineWideRun(false); }
    ~PerUserRun() { SetMachineWideRun(true); }
};

class PlaceStagedFolderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StageBrowser()); }
    PerUserRun perUser_;
    // A staged browser: programs at the top (those of a whole install among
    // them), a folder with files.
    void StageBrowser() {
        e2e::RemoveTree(stagingRoot_);
        PathBuffer root, files;
        ASSERT_TRUE(MakeStagingFolder(folder_.c_str(), false, root, files));
        ASSERT_EQ(Narrow(stagingRoot_), Narrow(root.c_str()));
        ASSERT_EQ(Narrow(staging_), Narrow(files.c_str()));
        ASSERT_TRUE(e2e::WriteInstallPrograms(staging_, "new program"));
        ASSERT_TRUE(WriteFileBytes(staging_ + L"\\Tirvo_Browser.exe", "new browser"));
        ASSERT_TRUE(WriteFileBytes(staging_ + L"\\updater.exe", "new updater"));
        CreateDirectoryW((staging_ + L"\\locales").c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(staging_ + L"\\locales\\zh-CN.pak", "new locale"));
    }
    // The earlier install: the same names, and files of its own.
    void MakeEarlierInstall() {
        CreateDirectoryW(folder_.c_str(), nullptr);
        ASSERT_TRUE(e2e::WriteInstallPrograms(folder_, "old program"));
        ASSERT_TRUE(WriteFileBytes(folder_ + L"\\Tirvo_Browser.exe", "old browser"));
        ASSERT_TRUE(WriteFileBytes(folder_ + L"\\updater.exe", "old updater"));
        CreateDirectoryW((folder_ + L"\\locales").c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(folder_ + L"\\locales\\old.pak", "old locale"));
        ASSERT_TRUE(WriteFileBytes(folder_ + L"\\user.txt", "the user's"));
    }
    // Placed into the earlier install's folder, as the install secured it.
    bool PlaceIntoTheSecuredFolder() {
        HeldItem held;
        TreeItemKind kind;
        if (!held.Open(folder_.c_str(), kind)) return false;
        const ItemIdentity secured = held.identity();
        held.Close();
        return PlaceStagedFolder(staging_.c_str(), folder_.c_str(), false, &secured);
    }
    void ExpectPlaced() {
        EXPECT_EQ("new browser", Bytes(folder_ + L"\\Tirvo_Browser.exe"));
        EXPECT_EQ("new updater", Bytes(folder_ + L"\\updater.exe"));
        EXPECT_EQ("new locale", Bytes(folder_ + L"\\locales\\zh-CN.pak"));
        EXPECT_FALSE(FileExists(folder_ + L"\\locales\\old.pak"));  // the earlier folder went whole
        EXPECT_TRUE(TreeSnapshot(staging_).empty());
        EXPECT_FALSE(FileExists(folder_ + L"\\" + kLeftoverMarkName));  // never placed
    }

    e2e::ScratchFolder scratch_{L"tirvo_staged_test"};
    std::wstring folder_ = scratch_ / L"Tirvo浏览器";
    std::wstring stagingRoot_ = scratch_ / L"Tirvo浏览器.staging";
    std::wstring staging_ = stagingRoot_ + L"\\files";
};

TEST(StagingFolder, SitsBesideTheInstallFolder) {
    struct Case { const wchar_t* folder; const wchar_t* staging; } cases[] = {
        {L"C:\\ProgramData\\Tirvo浏览器", L"C:\\ProgramData\\Tirvo浏览器.staging"},
        {L"D:\\Apps\\Tirvo浏览器\\", L"D:\\Apps\\Tirvo浏览器.staging"},
        {L"D:\\", L"D:\\~tirvo.staging"},  // nothing beside a drive's root
    };
    for (const Case& c : cases) {
        PathBuffer out;
        ASSERT_TRUE(StagingFolderFor(c.folder, out)) << Narrow(c.folder);
        EXPECT_STREQ(c.staging, out.c_str());
    }
    PathBuffer out;
    EXPECT_FALSE(StagingFolderFor(L"", out));
    EXPECT_FALSE(StagingFolderFor(L"\\\\", out));
    EXPECT_FALSE(StagingFolderFor(L"D:", out));  // drive-relative: no folder
    EXPECT_FALSE(StagingFolderFor(std::wstring(255, L'x').c_str(), out));  // no room for the suffix
}

// The staging folder renamed whole, or, where it cannot be renamed, its
// items one by one.
TEST_F(PlaceStagedFolderTest, MakesTheFolderWhenThereIsNone) {
    for (bool stagingHeld : {false, true}) {
        SCOPED_TRACE(stagingHeld ? "staging folder held" : "staging folder free");
        e2e::RemoveTree(folder_);
        ASSERT_NO_FATAL_FAILURE(StageBrowser());
        HeldFile held(stagingHeld ? staging_ : L"", FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
        ASSERT_EQ(stagingHeld, held.held());
        ASSERT_TRUE(PlaceStagedFolder(staging_.c_str(), folder_.c_str()));
        ExpectPlaced();
        EXPECT_EQ(7u, TreeSnapshot(folder_).size());  // six files and one folder
        EXPECT_EQ(stagingHeld, FolderExists(staging_));
    }
}

TEST_F(PlaceStagedFolderTest, ReplacesTheEarlierItemsAndKeepsTheRest) {
    ASSERT_NO_FATAL_FAILURE(MakeEarlierInstall());
    ASSERT_TRUE(WriteFileBytes(staging_ + L"\\old.txt", "staged"));
    ASSERT_TRUE(PlaceIntoTheSecuredFolder());
    ExpectPlaced();
    EXPECT_EQ("the user's", Bytes(folder_ + L"\\user.txt"));
    EXPECT_TRUE(HoldingFolders(folder_).empty());  // nothing was in use: nothing held
}

// The updater that started an update runs from the install folder: its file
// is in use and cannot be deleted, but may be renamed. It is held aside and
// the new one takes its place.
TEST_F(PlaceStagedFolderTest, AProgramInUseIsHeldAsideAndReplaced) {
    ASSERT_NO_FATAL_FAILURE(MakeEarlierInstall());
    // An earlier update's holding folder, free now: it goes.
    std::wstring earlier = folder_ + L"\\old1.tmp";
    CreateDirectoryW(earlier.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(earlier + L"\\updater.exe", "older updater"));

    HeldFile updater(folder_ + L"\\updater.exe", FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_TRUE(updater.held());
    ASSERT_TRUE(PlaceIntoTheSecuredFolder());
    ExpectPlaced();
    EXPECT_FALSE(FolderExists(earlier));
    std::vector<std::wstring> holding = HoldingFolders(folder_);
    ASSERT_EQ(1u, holding.size());
    // Only what is still in use stays held.
    std::map<std::wstring, std::string> held = TreeSnapshot(holding[0]);
    EXPECT_EQ(1u, held.size());
    EXPECT_EQ("old updater", held[L"updater.exe"]);
}

// A virus scanner, the search indexer or Explorer reading an icon holds a
// file for a moment: an earlier item that cannot be moved aside, or a staged
// one that cannot go in, is waited for.
TEST_F(PlaceStagedFolderTest, AnItemHeldForAMomentIsWaitedFor) {
    const struct {
        const char* what;
        std::wstring held;
    } cases[] = {
        {"earlier item", folder_ + L"\\Tirvo_Browser.exe"},
        {"staged item", staging_ + L"\\updater.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::RemoveTree(folder_);
        ASSERT_NO_FATAL_FAILURE(StageBrowser());
        ASSERT_NO_FATAL_FAILURE(MakeEarlierInstall());
        HeldFile held(c.held, FILE_SHARE_READ);
        ASSERT_TRUE(held.held());
        std::thread release([&] {
            Sleep(2000);
            held.Release();
        });
        bool placed = PlaceIntoTheSecuredFolder();
        release.join();
        EXPECT_TRUE(placed);
        ExpectPlaced();
        EXPECT_EQ("the user's", Bytes(folder_ + L"\\user.txt"));
    }
}

// A file that cannot even be renamed, held for longer than any scanner would,
// stops the placing wherever it comes: every item goes back, the earlier
// install stays byte for byte as it was.
TEST_F(PlaceStagedFolderTest, AnItemThatCannotMovePutsEverythingBack) {
    const wchar_t* lockedItems[] = {L"Tirvo_Browser.exe", L"updater.exe"};
    for (const wchar_t* locked : lockedItems) {
        SCOPED_TRACE(Narrow(locked));
        ASSERT_NO_FATAL_FAILURE(MakeEarlierInstall());
        std::map<std::wstring, std::string> before = TreeSnapshot(folder_);
        std::map<std::wstring, std::string> staged = TreeSnapshot(staging_);
        HeldFile held(folder_ + L"\\" + locked, FILE_SHARE_READ);
        ASSERT_TRUE(held.held());
        EXPECT_FALSE(PlaceIntoTheSecuredFolder());
        held.Release();
        EXPECT_EQ(before, TreeSnapshot(folder_));
        EXPECT_EQ(staged, TreeSnapshot(staging_));
    }
    // A folder that did not exist before is not left behind either (the
    // staging folder held, so that its items move one by one).
    e2e::RemoveTree(folder_);
    std::map<std::wstring, std::string> staged = TreeSnapshot(staging_);
    HeldFile heldStaging(staging_, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_TRUE(heldStaging.held());
    HeldFile lockedStaged(staging_ + L"\\updater.exe", FILE_SHARE_READ);
    ASSERT_TRUE(lockedStaged.held());
    EXPECT_FALSE(PlaceStagedFolder(staging_.c_str(), folder_.c_str()));
    lockedStaged.Release();
    EXPECT_FALSE(FolderExists(folder_));
    EXPECT_EQ(staged, TreeSnapshot(staging_));
}

// A staging folder of ours that an interrupted run left is cleared and used
// again beside an install of ours, and so is an empty folder of that name; a
// folder or file of someone else's under that name stays whole (a mark
// without the proof of its making is anyone's), and so does one of ours with
// no install beside it: the next name is used. The payload goes into a
// folder inside, so the mark is never placed.
TEST_F(PlaceStagedFolderTest, MakingTheStagingFolderClearsOnlyALeftoverOfOurs) {
    const std::wstring root = stagingRoot_;
    enum Kind { kOurs, kEmpty, kUsers, kMarkedByUser, kUsersFile };
    struct Case {
        const char* what;
        Kind kind;
        bool installBeside;
        std::wstring expected;
    } cases[] = {
        {"a leftover of ours beside an install of ours", kOurs, true, root},
        {"a leftover of ours with no install beside", kOurs, false, root + L".2"},
        {"an empty folder", kEmpty, false, root},
        {"a folder of the user's", kUsers, true, root + L".2"},
        {"a folder of the user's with a mark", kMarkedByUser, true, root + L".2"},
        {"a file of the user's", kUsersFile, false, root + L".2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::RemoveTree(root);
        e2e::RemoveTree(root + L".2");
        e2e::RemoveTree(folder_);
        if (c.installBeside) {
            ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteInstallPrograms(folder_, "ours"));
        }
        if (c.kind == kUsersFile) {
            ASSERT_TRUE(WriteFileBytes(root, "the user's"));
        } else {
            ASSERT_TRUE(c.kind == kOurs ? MakeLeftoverFolder(root.c_str(), false) : CreateDirectoryW(root.c_str(), nullptr));
            if (c.kind == kMarkedByUser) {
                ASSERT_TRUE(WriteFileBytes(root + L"\\" + kLeftoverMarkName, ""));
            }
            if (c.kind != kEmpty) {
                ASSERT_TRUE(WriteFileBytes(root + L"\\plan.txt", "left there"));
            }
        }
        std::map<std::wstring, std::string> before = TreeSnapshot(root);
        PathBuffer made, files;
        ASSERT_TRUE(MakeStagingFolder(folder_.c_str(), false, made, files));
        EXPECT_EQ(Narrow(c.expected), Narrow(made.c_str()));
        EXPECT_EQ(Narrow(c.expected + L"\\files"), Narrow(files.c_str()));
        EXPECT_TRUE(IsLeftoverOfOurs(made.c_str()));
        EXPECT_TRUE(TreeSnapshot(files.c_str()).empty());
        EXPECT_FALSE(FileExists(c.expected + L"\\plan.txt"));
        EXPECT_TRUE(DeleteLeftover(made.c_str(), false));
        if (c.expected == root) continue;
        EXPECT_EQ(before, TreeSnapshot(root));
        if (c.kind == kUsersFile) {
            EXPECT_EQ("the user's", Bytes(root));
        }
    }
    e2e::RemoveTree(root);
    e2e::RemoveTree(folder_);
}

// The staging folder becomes the install folder by one rename: a machine-wide
// install's is made with the protected security of folder_security.h (Wine
// keeps no file security, so what it is made with is looked at), a per-user
// one inherits the user's rights.
struct FolderMade {
    std::wstring path;
    bool protectedList = false, withSecurity = false;
} g_made;

void RecordFolderMade(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    g_made.path = path;
    g_made.withSecurity = security && security->lpSecurityDescriptor;
    g_made.protectedList = e2e::MadeProtected(security);
}

TEST_F(PlaceStagedFolderTest, TheStagingFolderHasTheInstallFoldersSecurity) {
    for (bool everyUser : {true, false}) {
        SCOPED_TRACE(everyUser ? "for every user" : "for this user");
        e2e::RemoveTree(stagingRoot_);
        g_made = FolderMade();
        g_installFolderMaking = RecordFolderMade;
        PathBuffer root, files;
        bool made = MakeStagingFolder(folder_.c_str(), everyUser, root, files);
        g_installFolderMaking = nullptr;
        EXPECT_TRUE(made);
        EXPECT_EQ(g_made.path, staging_);
        EXPECT_EQ(g_made.withSecurity, everyUser);
        EXPECT_EQ(g_made.protectedList, everyUser);

        // When the staging folder cannot become the folder by one rename
        // (something holds it), the folder is made and filled item by item:
        // made with the same security.
        ASSERT_NO_FATAL_FAILURE(StageBrowser());
        e2e::RemoveTree(folder_);
        g_made = FolderMade();
        HeldFile heldStaging(staging_, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
        ASSERT_TRUE(heldStaging.held());
        g_installFolderMaking = RecordFolderMade;
        bool placed = PlaceStagedFolder(staging_.c_str(), folder_.c_str(), everyUser);
        g_installFolderMaking = nullptr;
        heldStaging.Release();
        EXPECT_TRUE(placed);
        EXPECT_EQ(g_made.path, folder_);
        EXPECT_EQ(g_made.withSecurity, everyUser);
        EXPECT_EQ(g_made.protectedList, everyUser);
    }
}

}  // namespace

namespace {

// The folder of an install that was not there is made by the placing itself
// (with the install's security) or not used: a folder of that name that
// appears meanwhile, made by a user who could fill or change it, never gets
// the browser.
std::wstring g_takenBy;  // the folder a user makes as the placing makes its own

void TakeTheName(const wchar_t* path, const SECURITY_ATTRIBUTES*) {
    if (g_takenBy != path) return;
    CreateDirectoryW(path, nullptr);
    e2e::WriteFileBytes(g_takenBy + L"\\planted.dll", "the user's");
}

// An existing folder gets the browser only as the folder secured for the
// install: one made in its place since (the earlier uninstaller removed the
// secured one, and a user made the name again) is the user's, and so is any
// folder there when none was secured (the install removed its own, empty).
TEST_F(PlaceStagedFolderTest, OnlyTheSecuredFolderIsPlacedInto) {
    for (bool securedGiven : {true, false}) {
        SCOPED_TRACE(securedGiven ? "made in place of the secured folder" : "there when none was secured");
        e2e::RemoveTree(folder_);
        ASSERT_NO_FATAL_FAILURE(StageBrowser());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        HeldItem held;
        TreeItemKind kind;
        ASSERT_TRUE(held.Open(folder_.c_str(), kind));
        const ItemIdentity secured = held.identity();
        held.Close();
        // Made while the secured one still stood, so it is surely another.
        const std::wstring users = scratch_ / L"users";
        ASSERT_TRUE(CreateDirectoryW(users.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(users + L"\\planted.dll", "the user's"));
        ASSERT_TRUE(RemoveDirectoryW(folder_.c_str()));
        ASSERT_TRUE(MoveFileW(users.c_str(), folder_.c_str()));
        const auto staged = TreeSnapshot(staging_);

        EXPECT_FALSE(PlaceStagedFolder(staging_.c_str(), folder_.c_str(), true, securedGiven ? &secured : nullptr));
        EXPECT_EQ((std::map<std::wstring, std::string>{{L"planted.dll", "the user's"}}), TreeSnapshot(folder_));
        EXPECT_EQ(staged, TreeSnapshot(staging_));
    }
}

TEST_F(PlaceStagedFolderTest, AFolderThatAppearsMeanwhileIsNotPlacedInto) {
    const auto staged = TreeSnapshot(staging_);
    // Held, the staging folder cannot become the folder by one rename.
    HeldFile heldStaging(staging_, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_TRUE(heldStaging.held());
    g_takenBy = folder_;
    g_installFolderMaking = TakeTheName;
    bool placed = PlaceStagedFolder(staging_.c_str(), folder_.c_str(), true);
    g_installFolderMaking = nullptr;
    heldStaging.Release();
    EXPECT_FALSE(placed);
    EXPECT_EQ((std::map<std::wstring, std::string>{{L"planted.dll", "the user's"}}), TreeSnapshot(folder_));
    EXPECT_EQ(staged, TreeSnapshot(staging_));
}

// A user who may rename in the folder above swaps a folder of theirs in for
// the one the placing made, where its rename failed: the moment it is made,
// or as its first item goes in.
struct MadeFolderSwap {
    std::wstring staging, folder, users;
    bool atMaking = false, tried = false, done = false;
    void Swap() {
        tried = true;
        done = MoveFileW(folder.c_str(), (folder + L".aside").c_str()) && MoveFileW(users.c_str(), folder.c_str());
    }
} g_madeSwap;

void SwapMadeFolder(const wchar_t*) {
    if (g_madeSwap.atMaking) g_madeSwap.Swap();
}

bool RefuseRenameThenSwap(const wchar_t* from, const wchar_t* to) {
    if (g_madeSwap.staging == from && g_madeSwap.folder == to) return false;  // the one rename fails
    if (!g_madeSwap.atMaking && !g_madeSwap.tried) g_madeSwap.Swap();
    return true;
}

TEST_F(PlaceStagedFolderTest, AFolderMadeAfterAFailedRenameIsHeldUntilFilled) {
    const struct {
        const char* what;
        bool atMaking;
    } cases[] = {
        {"swapped the moment it is made: not the one made, nothing goes in", true},
        {"swapped as its first item goes in: held, it stays the one made", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::RemoveTree(folder_);
        e2e::RemoveTree(folder_ + L".aside");
        ASSERT_NO_FATAL_FAILURE(StageBrowser());
        const std::wstring users = scratch_ / L"users";
        e2e::RemoveTree(users);
        ASSERT_TRUE(CreateDirectoryW(users.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(users + L"\\planted.dll", "the user's"));
        const auto staged = TreeSnapshot(staging_);
        g_madeSwap = MadeFolderSwap{staging_, folder_, users, c.atMaking};
        g_moveStepSeam = RefuseRenameThenSwap;
        g_placedFolderMade = SwapMadeFolder;
        ItemIdentity placedAs;
        const bool placed = PlaceStagedFolder(staging_.c_str(), folder_.c_str(), false, nullptr, nullptr, nullptr,
                                              nullptr, &placedAs);
        g_moveStepSeam = nullptr;
        g_placedFolderMade = nullptr;
        ASSERT_TRUE(g_madeSwap.tried);
        const std::map<std::wstring, std::string> planted{{L"planted.dll", "the user's"}};
        if (c.atMaking) {
            ASSERT_TRUE(g_madeSwap.done);
            EXPECT_FALSE(placed);
            EXPECT_EQ(planted, TreeSnapshot(folder_));
            EXPECT_EQ(staged, TreeSnapshot(staging_));
        } else {
            EXPECT_FALSE(g_madeSwap.done) << "the folder made was not held while filled";
            EXPECT_TRUE(placed);
            ExpectPlaced();
            // What the caller holds again to start the programs from.
            EXPECT_FALSE(placedAs.empty());
            EXPECT_TRUE(placedAs == IdentityOf(folder_.c_str())) << "the folder made is not the one reported";
            EXPECT_EQ(planted, TreeSnapshot(users));
        }
    }
}

}  // namespace
