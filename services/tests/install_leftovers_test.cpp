// What an install leaves beside its folder: the kept earlier install takes a
// fresh name when a leftover holds the old one, and leftovers are cleared
// only while no install runs.
#include "install_leftovers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "helpers/test_support.h"

namespace {

using testsupport::Exists;
using testsupport::ScratchFolder;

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
    ScratchFolder scratch(L"leftovers");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".earlier").c_str()));
    ASSERT_TRUE(CreateDirectoryW((folder + L".earlier\\files").c_str(), nullptr));
    const std::wstring heldFile = folder + L".earlier\\files\\updater.exe";
    ASSERT_TRUE(e2e::WriteFileBytes(heldFile, "running"));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\old1C.tmp").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L".earlier.extra").c_str(), nullptr));  // not a name of ours
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".staging").c_str()));  // an install ended from outside
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".staging.4").c_str()));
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
    ASSERT_TRUE(MakeLeftoverFolder(fresh.c_str()));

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
        ASSERT_TRUE(MakeLeftoverFolder((folder + L".earlier").c_str()));
        ASSERT_TRUE(MakeLeftoverFolder((folder + L".staging").c_str()));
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
    ScratchFolder scratch(L"leftovers_locked");
    const std::wstring folder = scratch / L"Tirvo浏览器";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
    ASSERT_TRUE(MakeLeftoverFolder((folder + L".earlier").c_str()));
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

}  // namespace
