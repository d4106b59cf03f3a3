// What an install leaves beside its folder: the kept earlier install takes a
// fresh name when a leftover holds the old one, and leftovers are cleared
// only while no install runs.
#include "install_leftovers.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "folder_security.h"
#include "folder_spelling.h"
#include "move_record.h"
#include "our_install.h"
#include "tree_walk.h"
#include "registry_services.h"
#include "owner_trust.h"
#include "helpers/test_support.h"
#include "product_identity.h"

namespace {

using testsupport::Exists;
using testsupport::ScratchFolder;

// The test user is an administrator: leftovers made for this user are
// checked as that user's own run, not elevated, checks them.
struct PerUserRun {
    PerUserRun() { SetMachineWideRun(false); }
    ~PerUserRun() { SetMachineWideRun(true); }
};

TEST(InstallLeftovers, KeptInstallNamesAreOnlyBesideABrowserFolder) {
    PathBuffer out;
    ASSERT_TRUE(KeptInstallName(L"C:\\P\\Tirvo浏览器\\", 1, out));
    EXPECT_STREQ(L"C:\\P\\Tirvo浏览器.earlier", out.c_str());
    ASSERT_TRUE(KeptInstallName(L"C:/P/Tirvo浏览器", 2, out));
    EXPECT_STREQ(L"C:\\P\\Tirvo浏览器.earlier.2", out.c_str());
    ASSERT_TRUE(KeptInstallName(L"C:\\P\\Tirvo浏览器", kKeptInstallNames, out));
    EXPECT_STREQ(L"C:\\P\\Tirvo浏览器.earlier.9", out.c_str());
    ASSERT_TRUE(out.assign(L"kept"));
    EXPECT_FALSE(KeptInstallName(L"C:\\users\\Public\\Documents", 1, out));
    EXPECT_FALSE(KeptInstallName(L"C:\\P\\Tirvo浏览器", 0, out));
    EXPECT_FALSE(KeptInstallName(L"C:\\P\\Tirvo浏览器", kKeptInstallNames + 1, out));
    EXPECT_STREQ(L"kept", out.c_str());
}

// A leftover that something holds keeps its name; the next install keeps
// into the next name, and once nothing holds them, all go. Folders of those names that are not the
// product's (no mark inside) are the user's: they stay.
TEST(InstallLeftovers, AHeldLeftoverNeitherBlocksNorStays) {
    PerUserRun perUser;
    ScratchFolder scratch(L"leftovers");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".earlier").c_str(), false));
    ASSERT_TRUE(CreateDirectoryW((folder + L".earlier\\files").c_str(), nullptr));
    const std::wstring heldFile = folder + L".earlier\\files\\updater.exe";
    ASSERT_TRUE(e2e::WriteFileBytes(heldFile, "running"));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\old1C.tmp").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L".earlier.extra").c_str(), nullptr));  // not a name of ours
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".staging").c_str(), false));  // an install ended from outside
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".staging.4").c_str(), false));
    // The user's, under names of ours.
    for (const wchar_t* users : {L".earlier.3", L".staging.2"}) {
        ASSERT_TRUE(CreateDirectoryW((folder + users).c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + users + L"\\notes.txt", "the user's"));
    }
    HANDLE held = CreateFileW(heldFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    EXPECT_FALSE(ClearInstallLeftovers(folder.c_str(), false));
    EXPECT_TRUE(Exists(heldFile));
    EXPECT_FALSE(Exists(folder + L"\\old1C.tmp"));
    EXPECT_FALSE(Exists(folder + L".staging.4"));
    PathBuffer fresh;
    ASSERT_TRUE(FreeKeptInstallName(folder.c_str(), fresh));
    EXPECT_EQ(folder + L".earlier.2", fresh.c_str());
    ASSERT_TRUE(MakeLeftoverFolder(fresh.c_str(), false));

    CloseHandle(held);
    EXPECT_TRUE(ClearInstallLeftovers(folder.c_str(), false));
    EXPECT_FALSE(Exists(folder + L".earlier"));
    EXPECT_FALSE(Exists(folder + L".earlier.2"));
    EXPECT_FALSE(Exists(folder + L".staging"));
    EXPECT_TRUE(Exists(folder + L".earlier.extra"));
    EXPECT_TRUE(Exists(folder + L".earlier.3\\notes.txt"));
    EXPECT_TRUE(Exists(folder + L".staging.2\\notes.txt"));
    EXPECT_TRUE(Exists(folder + L"\\uninstall.exe"));
}

// Beside a folder that holds no install of ours (a user's folder of the
// browser's name, or an earlier install an interrupted install has not put
// back yet), nothing is cleared, not even leftovers of ours.
TEST(InstallLeftovers, NothingIsClearedBesideAFolderWithoutAnInstallOfOurs) {
    ScratchFolder scratch(L"leftovers_no_install");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    for (bool folderThere : {true, false}) {
        SCOPED_TRACE(folderThere ? "a user's folder" : "no folder");
        if (folderThere) {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\photo.jpg", "the user's"));
            ASSERT_TRUE(CreateDirectoryW((folder + L"\\old1C.tmp").c_str(), nullptr));
        }
        ASSERT_TRUE(MakeLeftoverFolder((folder + L".earlier").c_str(), false));
        ASSERT_TRUE(MakeLeftoverFolder((folder + L".staging").c_str(), false));
        EXPECT_FALSE(ClearInstallLeftovers(folder.c_str(), false));
        EXPECT_TRUE(Exists(folder + L".earlier"));
        EXPECT_TRUE(Exists(folder + L".staging"));
        if (folderThere) {
            EXPECT_TRUE(Exists(folder + L"\\old1C.tmp"));
        }
        e2e::RemoveTree(folder);
        e2e::RemoveTree(folder + L".earlier");
        e2e::RemoveTree(folder + L".staging");
    }
}

// Only the product's own leftover names have their restart marks taken back.
TEST(InstallLeftovers, LeftoverNamesAreTheProductsOnly) {
    struct Case { const wchar_t* path; bool leftover; } cases[] = {
        {L"C:\\P\\Tirvo浏览器.earlier", true},
        {L"c:/p/tirvo浏览器.EARLIER.9\\", true},
        {L"C:\\P\\Tirvo浏览器.staging", true},
        {L"C:\\P\\Tirvo浏览器.staging.2", true},
        {L"C:\\P\\Tirvo浏览器\\old1C.tmp", true},
        {L"C:\\P\\Tirvo浏览器.earlier.10", false},
        {L"C:\\P\\Tirvo浏览器.earlier.extra", false},
        {L"C:\\P\\Tirvo浏览器.staging.0", false},
        {L"C:\\P\\Photos.earlier", false},
        {L"C:\\P\\.earlier", false},
        {L"C:\\P\\Photos\\old1C.tmp", false},
        {L"C:\\P\\Tirvo浏览器\\old photos.tmp", false},
        {L"C:\\P\\Tirvo浏览器", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.leftover, IsLeftoverName(c.path)) << e2e::Utf8Of(c.path);
}

// While an install into the folder runs (here on another thread, as in
// another process), its kept install is its way back: nothing of it is
// cleared. An install elsewhere does not hold it up.
TEST(InstallLeftovers, NothingIsClearedWhileAnInstallRuns) {
    PerUserRun perUser;
    ScratchFolder scratch(L"leftovers_locked");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".earlier").c_str(), false));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\old2.tmp").c_str(), nullptr));

    std::atomic<int> taken{-1};
    std::atomic<bool> done{false};
    std::thread install([&] {
        InstallLock elsewhere((scratch / L"elsewhere\\Tirvo浏览器").c_str());
        InstallLock lock((L" " + folder + L"\\").c_str());
        taken = elsewhere.Take(5000) && lock.Take(5000) ? 1 : 0;
        while (!done) Sleep(10);
    });
    while (taken < 0) Sleep(10);
    if (taken == 1) {
        EXPECT_FALSE(ClearInstallLeftovers(folder.c_str(), false));
        EXPECT_TRUE(Exists(folder + L".earlier"));
        EXPECT_TRUE(Exists(folder + L"\\old2.tmp"));
    }
    done = true;
    install.join();
    ASSERT_EQ(1, int(taken)) << "no install lock to take";

    EXPECT_TRUE(ClearInstallLeftovers(folder.c_str(), false));
    EXPECT_FALSE(Exists(folder + L".earlier"));
    EXPECT_FALSE(Exists(folder + L"\\old2.tmp"));
}

// A move cut halfway (its record still in the folder) needs its source and
// the items it moved aside to be finished with: neither clearing takes them,
// even where the folder already looks like an install of ours.
TEST(InstallLeftovers, NothingIsClearedWhileAMoveIsUnfinished) {
    PerUserRun perUser;
    ScratchFolder scratch(L"leftovers_moving");
    const std::wstring folder = scratch / L"Tirvo浏览器", staging = folder + L".staging";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    ASSERT_TRUE(MakeLeftoverFolder(staging.c_str(), false));
    ASSERT_TRUE(CreateDirectoryW((staging + L"\\files").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\old2.tmp").c_str(), nullptr));
    MoveRecord record;
    ASSERT_TRUE(record.Begin(folder.c_str(), (staging + L"\\files").c_str(), MoveKind::kPlace, false));
    for (bool (*clear)(const wchar_t*, bool) : {ClearInstallLeftovers, ClearEveryLeftover}) {
        EXPECT_FALSE(clear(folder.c_str(), false));
        EXPECT_TRUE(Exists(staging));
        EXPECT_TRUE(Exists(folder + L"\\old2.tmp"));
    }
    ASSERT_TRUE(record.End());
    EXPECT_TRUE(ClearInstallLeftovers(folder.c_str(), false));
    EXPECT_FALSE(Exists(staging));
    EXPECT_FALSE(Exists(folder + L"\\old2.tmp"));
}

// The owner walk of a large install costs a second or more: a start with
// nothing to clear walks nothing, one with something to clear walks the
// install once, and a road that judged the install and holds it does not
// walk it again.
int g_deepListings = 0;
std::wstring g_deepFolder;
void CountDeepListing(const wchar_t* listed) {
    if (SameFolder(listed, g_deepFolder.c_str())) ++g_deepListings;
}

TEST(InstallLeftovers, AnInstallIsWalkedOnlyWhenSomethingIsToBeCleared) {
    ScratchFolder scratch(L"leftovers_walks");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    g_deepFolder = folder + L"\\resources\\deep";
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, g_deepFolder.c_str(), nullptr));
    const std::wstring holding = folder + L"\\old1A.tmp";
    struct Case { const char* what; bool holdingFolder; bool judgedFirst; int walks; } cases[] = {
        {"nothing to clear", false, false, 0},
        {"a holding folder", true, false, 1},
        {"a holding folder, the install judged and held", true, true, 1},  // the judging's own walk
    };
    g_treeWalkListed = CountDeepListing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.holdingFolder) ASSERT_TRUE(CreateDirectoryW(holding.c_str(), nullptr));
        g_deepListings = 0;
        if (c.judgedFirst) {
            JudgedInstall judged;
            ASSERT_TRUE(judged.Judge(folder.c_str()));
            EXPECT_TRUE(ClearEveryLeftover(judged, false));
        } else {
            EXPECT_TRUE(ClearInstallLeftovers(folder.c_str(), false));
        }
        EXPECT_EQ(c.walks, g_deepListings);
        EXPECT_FALSE(Exists(holding));
    }
    g_treeWalkListed = nullptr;
}

// A leftover proven ours but holding a standard user's file deep inside
// (planted there, or an install of theirs that was kept) is theirs in part:
// clearing it would delete their file, putting it back would run it. Neither
// the leftover nor the file goes, on any clearing.
TEST(InstallLeftovers, AProvenLeftoverWithAUsersFileDeepInsideStaysWhole) {
    ScratchFolder scratch(L"leftovers_users_deep");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    struct Case { const char* what; std::wstring leftover; bool keys; } cases[] = {
        {"a kept install", folder + L".earlier", false},
        {"an interrupted kept install", folder + L".earlier", true},
        {"a staging folder", folder + L".staging", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));  // an install of ours beside
        ASSERT_TRUE(MakeLeftoverFolder(c.leftover.c_str(), true));
        if (c.keys) ASSERT_TRUE(e2e::WriteFileBytes(c.leftover + L"\\" + kKeptKeysFileName, "keys"));
        const std::wstring deep = c.leftover + L"\\files\\locales\\x";
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(deep + L"\\evil.dll", "MZ the user's"));
        ASSERT_TRUE(e2e::OwnAsStandardUser(deep + L"\\evil.dll"));
        EXPECT_FALSE(DeleteLeftover(c.leftover.c_str(), false));
        ClearInstallLeftovers(folder.c_str(), false);
        EXPECT_FALSE(ClearEveryLeftover(folder.c_str(), false));
        EXPECT_TRUE(Exists(deep + L"\\evil.dll"));
        EXPECT_TRUE(Exists(c.leftover + L"\\" + kLeftoverMarkName));
        e2e::RemoveTree(folder);
        e2e::RemoveTree(c.leftover);
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            e2e::DeleteRegValue(root, kLeftoverProofKey, FolderKey(c.leftover.c_str()).c_str());
    }
}


// A folder of a leftover's name holding the mark is the product's only with
// the proof its making left: the mark's token, and the same token in the
// installing account's registry value naming that folder. Anyone can make a
// folder beside a machine-wide install and write a mark into it; no standard
// user can write that value. What is not ours is neither cleared nor deleted.
TEST(InstallLeftovers, ALeftoverIsOursOnlyWithTheProofOfItsMaking) {
    ScratchFolder scratch(L"leftovers_proof");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    const std::wstring kept = folder + L".earlier", staging = folder + L".staging";
    auto proofName = [](const std::wstring& path) { return FolderKey(path.c_str()); };
    auto copyMark = [&](const std::wstring& from, const std::wstring& to) {
        return CreateDirectoryW(to.c_str(), nullptr) &&
               CopyFileW((from + L"\\" + kLeftoverMarkName).c_str(), (to + L"\\" + kLeftoverMarkName).c_str(), TRUE);
    };
    struct Case {
        const char* what;
        // Makes kept (staging is free for it to use).
        std::function<bool()> make;
        bool ours;
        bool checkedByAnAdministrator = true;
    } cases[] = {
        {"made for every user", [&] { return MakeLeftoverFolder(kept.c_str(), true); }, true},
        {"made for this user, checked by this user's run", [&] { return MakeLeftoverFolder(kept.c_str(), false); },
         true, false},
        // The same account's programs that run without elevation write that
        // proof too: an elevated run would put back and start what they planted.
        {"made for this user, checked by an administrator's run",
         [&] { return MakeLeftoverFolder(kept.c_str(), false); }, false},
        // A user who owns a folder can change it again whatever its proof:
        // theirs on a machine-wide run.
        {"made for every user, owned by a standard user",
         [&] { return MakeLeftoverFolder(kept.c_str(), true) && e2e::OwnAsStandardUser(kept); }, false},
        {"made for this user, owned by a standard user, checked by this user's run",
         [&] { return MakeLeftoverFolder(kept.c_str(), false) && e2e::OwnAsStandardUser(kept); }, true, false},
        {"a mark and no value",
         [&] {
             return CreateDirectoryW(kept.c_str(), nullptr) &&
                    e2e::WriteFileBytes(kept + L"\\" + kLeftoverMarkName, "");
         },
         false},
        {"a value with another token",
         [&] {
             std::wstring name = proofName(kept);
             return MakeLeftoverFolder(kept.c_str(), true) &&
                    e2e::WriteRegString(HKEY_LOCAL_MACHINE, kLeftoverProofKey, name.c_str(),
                                        L"00112233445566778899aabbccddeeff");
         },
         false},
        {"the mark of a folder the value names, copied",
         [&] { return MakeLeftoverFolder(staging.c_str(), true) && copyMark(staging, kept); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));  // an install of ours beside
        ASSERT_TRUE(c.make());
        ASSERT_TRUE(e2e::WriteFileBytes(kept + L"\\" + kKeptKeysFileName, "keys"));
        SetMachineWideRun(c.checkedByAnAdministrator);
        EXPECT_EQ(c.ours, IsLeftoverOfOurs(kept.c_str()));
        EXPECT_EQ(c.ours, IsInterruptedKeptInstall(kept.c_str()));
        EXPECT_EQ(c.ours, DeleteLeftover(kept.c_str(), false));
        EXPECT_TRUE(ClearEveryLeftover(folder.c_str(), false));
        EXPECT_NE(c.ours, Exists(kept + L"\\" + kKeptKeysFileName));
        // What is ours leaves no proof behind once it is gone.
        std::wstring token;
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            EXPECT_FALSE(c.ours && e2e::ReadRegString(root, kLeftoverProofKey, proofName(kept).c_str(), token));
        EXPECT_FALSE(Exists(staging));
        e2e::RemoveTree(folder);
        e2e::RemoveTree(kept);
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            e2e::DeleteRegValue(root, kLeftoverProofKey, proofName(kept).c_str());
        SetMachineWideRun(true);
    }
    // A run ended while writing the token leaves its mark short of one, and
    // alone: that goes as an empty folder does; beside anything else it stays.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    for (const wchar_t* suffix : {L".earlier", L".staging"}) {
        ASSERT_TRUE(CreateDirectoryW((folder + suffix).c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + suffix + L"\\" + kLeftoverMarkName, "0123"));
    }
    ASSERT_TRUE(e2e::WriteFileBytes(staging + L"\\plan.txt", "the user's"));
    EXPECT_TRUE(ClearInstallLeftovers(folder.c_str(), false));
    EXPECT_FALSE(Exists(kept));
    EXPECT_TRUE(Exists(staging + L"\\" + kLeftoverMarkName));
}

// A machine-wide install's leftovers sit beside its folder below
// C:\ProgramData, where every user may create: they are made with the install
// folder's protected security; a per-user install's inherit the user's rights.
struct MadeFolder {
    std::wstring path;
    bool protectedList = false;
    bool withSecurity = false;
};
std::vector<MadeFolder> g_madeFolders;

void RecordMadeFolder(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    g_madeFolders.push_back({path, e2e::MadeProtected(security), security && security->lpSecurityDescriptor});
}

TEST(InstallLeftovers, AMachineWideInstallsLeftoversAreMadeProtected) {
    ScratchFolder scratch(L"leftovers_security");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    for (bool everyUser : {true, false}) {
        SCOPED_TRACE(everyUser ? "for every user" : "for this user");
        for (const wchar_t* suffix : {L".earlier", L".staging.2"}) {
            const std::wstring path = folder + suffix;
            g_madeFolders.clear();
            SetMachineWideRun(everyUser);
            g_installFolderMaking = RecordMadeFolder;
            bool made = MakeLeftoverFolder(path.c_str(), everyUser);
            g_installFolderMaking = nullptr;
            EXPECT_TRUE(made);
            ASSERT_EQ(1u, g_madeFolders.size());
            EXPECT_EQ(e2e::Utf8Of(path), e2e::Utf8Of(g_madeFolders[0].path));
            EXPECT_EQ(everyUser, g_madeFolders[0].withSecurity);
            EXPECT_EQ(everyUser, g_madeFolders[0].protectedList);
            EXPECT_TRUE(DeleteLeftover(path.c_str(), false));
        }
    }
    SetMachineWideRun(true);
}

// The proof is what tells a kept install, maybe the only copy of the earlier
// browser, from a user's folder: it must be on disk, not only in the
// system's cache, by the time the earlier uninstaller may run.
std::wstring g_flushedProof;  // the value named so, as the flush found it
std::wstring g_proofAtFlush;
LONG WINAPI RecordFlush(HKEY) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        wchar_t text[64] = {};
        DWORD size = sizeof(text) - sizeof(wchar_t);
        if (RegGetValueW(root, kLeftoverProofKey, g_flushedProof.c_str(), RRF_RT_REG_SZ, nullptr, text, &size) ==
            ERROR_SUCCESS)
            g_proofAtFlush = text;
    }
    return ERROR_SUCCESS;
}
LONG WINAPI RefuseFlush(HKEY) { return ERROR_WRITE_FAULT; }

TEST(InstallLeftovers, AProofIsFlushedToDiskOnceWritten) {
    ScratchFolder scratch(L"leftovers_flush");
    const std::wstring path = scratch / L"Tirvo浏览器.earlier";
    for (bool everyUser : {true, false}) {
        SCOPED_TRACE(everyUser ? "for every user" : "for this user");
        SetMachineWideRun(everyUser);
        g_flushedProof = FolderKey(path.c_str());
        g_proofAtFlush.clear();
        g_flushRegistryKey = RecordFlush;
        EXPECT_TRUE(MakeLeftoverFolder(path.c_str(), everyUser));
        EXPECT_EQ(32u, g_proofAtFlush.size()) << "flushed after its value was written";
        EXPECT_TRUE(DeleteLeftover(path.c_str(), false));
        // A proof that cannot be flushed is no proof: nothing is made.
        g_flushRegistryKey = RefuseFlush;
        EXPECT_FALSE(MakeLeftoverFolder(path.c_str(), everyUser));
        EXPECT_FALSE(Exists(path));
        g_flushRegistryKey = RegFlushKey;
    }
    SetMachineWideRun(true);
}

// A program that holds the proofs' mutex for good delays a run once, not at
// each of the score of proofs a reinstall makes and forgets.
TEST(InstallLeftovers, ASquattedProofMutexIsWaitedForOnce) {
    ScratchFolder scratch(L"leftovers_squatted");
    const std::wstring name = L"TirvoLeftoverProofsSquatted" + std::to_wstring(GetCurrentProcessId());
    g_proofMutexName = name.c_str();
    HANDLE squatted = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread squatter([&] {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
        SetEvent(squatted);
        WaitForSingleObject(done, INFINITE);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    WaitForSingleObject(squatted, INFINITE);
    const DWORD start = GetTickCount();
    for (int i = 0; i < 4; ++i) {
        const std::wstring path = scratch / (L"Tirvo浏览器.staging." + std::to_wstring(i + 2));
        EXPECT_TRUE(MakeLeftoverFolder(path.c_str(), true));
        EXPECT_TRUE(DeleteLeftover(path.c_str(), false));
    }
    const DWORD spent = GetTickCount() - start;
    SetEvent(done);
    squatter.join();
    CloseHandle(squatted);
    CloseHandle(done);
    g_proofMutexName = L"TirvoLeftoverProofs";
    // Eight proofs written or forgotten: one wait of 5 s, not eight.
    EXPECT_LT(spent, 10000u);
}

// The swap the check of a leftover must outlast: the leftover renamed aside
// and a folder of someone else's, with its mark copied, put in its name.
std::wstring g_swapAside;
bool g_swapped = false;
void SwapLeftoverForUsersFolder(const wchar_t* path) {
    g_swapped = MoveFileExW(path, g_swapAside.c_str(), 0) != FALSE;
    const std::wstring mine = path;
    if (g_swapped) {
        CreateDirectoryW(path, nullptr);
        CopyFileW((g_swapAside + L"\\" + kLeftoverMarkName).c_str(), (mine + L"\\" + kLeftoverMarkName).c_str(), TRUE);
        CreateDirectoryW((mine + L"\\files").c_str(), nullptr);
        e2e::WriteFileBytes(mine + L"\\files\\users.txt", "the user's");
    }
}

// A leftover is deleted only as it was judged: held from its check to its
// deletion, so that nobody can put another folder in its name meanwhile, and
// never through a link in its name.
TEST(InstallLeftovers, ALeftoverIsDeletedOnlyAsJudged) {
    ScratchFolder scratch(L"leftovers_swap");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    // The host makes links only of names in the host's own characters.
    const std::wstring users = scratch / L"users";
    g_swapAside = scratch / L"aside";
    enum class Plant { kSwapAfterCheck, kHoldingFolderSwapAfterCheck, kLinkInName };
    struct Case { const char* fault; LeftoverOrigin origin; Plant plant; } cases[] = {
        {"a found leftover swapped after its check: the user's folder emptied", LeftoverOrigin::kFound,
         Plant::kSwapAfterCheck},
        {"a leftover of this run swapped after its check: the user's folder emptied",
         LeftoverOrigin::kMadeByThisRun, Plant::kSwapAfterCheck},
        {"a holding folder swapped after its check: the user's folder emptied", LeftoverOrigin::kFound,
         Plant::kHoldingFolderSwapAfterCheck},
        {"a link in a leftover's name followed", LeftoverOrigin::kFound, Plant::kLinkInName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        g_swapped = false;
        const std::wstring kept = c.plant == Plant::kLinkInName                   ? scratch / L"linked.earlier"
                                  : c.plant == Plant::kHoldingFolderSwapAfterCheck ? folder + L"\\old1A.tmp"
                                                                                   : folder + L".earlier";
        if (c.plant == Plant::kLinkInName) {
            ASSERT_TRUE(MakeLeftoverFolder(users.c_str(), true));
            ASSERT_TRUE(testsupport::MakeFolderLink(kept, users));
        } else if (c.plant == Plant::kHoldingFolderSwapAfterCheck) {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));  // an install of ours
            ASSERT_TRUE(CreateDirectoryW(kept.c_str(), nullptr));
            g_leftoverJudged = SwapLeftoverForUsersFolder;
        } else {
            ASSERT_TRUE(MakeLeftoverFolder(kept.c_str(), true));
            g_leftoverJudged = SwapLeftoverForUsersFolder;
        }
        const std::wstring judged = c.plant == Plant::kLinkInName ? users : kept;
        ASSERT_TRUE(CreateDirectoryW((judged + L"\\files").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(judged + L"\\files\\a.txt", "kept"));
        if (c.plant == Plant::kHoldingFolderSwapAfterCheck)
            ClearInstallLeftovers(folder.c_str(), false);
        const bool deleted =
            c.plant == Plant::kHoldingFolderSwapAfterCheck ? !Exists(kept) : DeleteLeftover(kept.c_str(), false, c.origin);
        g_leftoverJudged = nullptr;
        if (c.plant == Plant::kLinkInName) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ("kept", testsupport::ReadBytes(users + L"\\files\\a.txt"));
            testsupport::RemoveHostLink(kept);
        } else {
            EXPECT_FALSE(g_swapped && !Exists(kept + L"\\files\\users.txt"));
            EXPECT_TRUE(g_swapped || (deleted && !Exists(kept)));
        }
        for (const std::wstring& path : {kept, users, g_swapAside, folder}) {
            e2e::RemoveTree(path);
            for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
                e2e::DeleteRegValue(root, kLeftoverProofKey, FolderKey(path.c_str()).c_str());
        }
    }
}

}  // namespace
