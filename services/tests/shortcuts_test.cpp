/*
 * Exercises createShortcut and unpinShortcut through the link files they write, reading each link
 * back with e2e::ReadShortcut to compare its target, description, icon and working folder. Other
 * cases cover a save into a missing folder, an over-long link path, a thread already in the
 * multi-threaded COM apartment, and unpinning when there is no pinned list, no link file or a null
 * path.
 */
#include "shortcuts.h"
#include "helpers/test_support.h"
#include "e2e.h"
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using testsupport::Exists;
using testsupport::ScratchFolder;

using LinkFields = e2e::ShortcutFields;
using e2e::ReadShortcut;

TEST(Shortcuts, CreatesALinkThatReadsBack) {
    ScratchFolder scratch(L"links");
    std::wstring installFolder = scratch / L"Tirvo浏览器";
    CreateDirectoryW(installFolder.c_str(), nullptr);
    std::wstring browser = installFolder + L"\\Tirvo.exe";
    // A two-byte file is enough to give the link an existing target.
    e2e::WriteFileBytes(browser, "MZ");
    std::wstring linkFile = scratch / L"Tirvo浏览器.lnk";

    ASSERT_TRUE(createShortcut(browser.c_str(), installFolder.c_str(), L"Tirvo浏览器", browser.c_str(),
                               linkFile.c_str()));
    LinkFields link;
    ASSERT_TRUE(ReadShortcut(linkFile, link));
    EXPECT_EQ(link.path, browser);
    EXPECT_EQ(link.description, L"Tirvo浏览器");
    EXPECT_EQ(link.icon, browser);
    EXPECT_EQ(link.iconIndex, 0);
    EXPECT_EQ(link.folder, installFolder);

    // A second call replaces the link.
    std::wstring uninstaller = installFolder + L"\\uninstall.exe";
    e2e::WriteFileBytes(uninstaller, "MZ");
    // This writes to the same link file again. The read-back must show the new target and
    // description, not those from the first call.
    ASSERT_TRUE(createShortcut(uninstaller.c_str(), installFolder.c_str(), L"卸载Tirvo浏览器", browser.c_str(),
                               linkFile.c_str()));
    ASSERT_TRUE(ReadShortcut(linkFile, link));
    EXPECT_EQ(link.path, uninstaller);
    EXPECT_EQ(link.description, L"卸载Tirvo浏览器");
}

TEST(Shortcuts, ReportsASaveThatFailed) {
    ScratchFolder scratch(L"links_fail");
    std::wstring target = scratch / L"a.exe";
    // The parent folder is never created, so saving fails and no link file appears.
    std::wstring linkFile = scratch / L"no such folder\\a.lnk";
    EXPECT_FALSE(createShortcut(target.c_str(), scratch.path().c_str(), L"a", target.c_str(), linkFile.c_str()));
    EXPECT_FALSE(Exists(linkFile));
    // A 300-character file name pushes the whole path past MAX_PATH.
    std::wstring tooLong = scratch.path() + L"\\" + std::wstring(300, L'l') + L".lnk";
    EXPECT_FALSE(createShortcut(target.c_str(), scratch.path().c_str(), L"a", target.c_str(), tooLong.c_str()));
}

TEST(Shortcuts, NoLinkWhenComCannotStartOnTheThread) {
    ScratchFolder scratch(L"links_com");
    std::wstring linkFile = scratch / L"a.lnk";
    std::wstring target = scratch / L"a.exe";
    // The flag starts true, so a false value can only come from createShortcut itself.
    bool created = true;
    std::thread worker([&] {
        // A thread already in the multi-threaded apartment refuses
        // CoInitialize.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        created = createShortcut(target.c_str(), scratch.path().c_str(), L"a", target.c_str(), linkFile.c_str());
        // This balances the CoInitializeEx above, which succeeded on this thread.
        CoUninitialize();
    });
    worker.join();
    EXPECT_FALSE(created);
    EXPECT_FALSE(Exists(linkFile));
}

TEST(Shortcuts, UnpinWithoutAPinnedListDoesNothing) {
    // Wine has no Start-menu pinned list: the call must end cleanly, report
    // that nothing was removed and leave the shortcut file alone.
    ScratchFolder scratch(L"unpin");
    std::wstring target = scratch / L"a.exe";
    std::wstring linkFile = scratch / L"a.lnk";
    ASSERT_TRUE(createShortcut(target.c_str(), scratch.path().c_str(), L"a", target.c_str(), linkFile.c_str()));
    EXPECT_FALSE(unpinShortcut(linkFile.c_str()));
    EXPECT_TRUE(Exists(linkFile));
    // A missing link file and a null path must both be refused.
    EXPECT_FALSE(unpinShortcut((scratch / L"missing.lnk").c_str()));
    EXPECT_FALSE(unpinShortcut(nullptr));
}
