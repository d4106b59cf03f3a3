/*
 * Checks that GetShellFolderPath fills a PathBuffer with an existing folder for known CSIDL values
 * and empties it for an unknown one. It also checks that DefaultInstallFolder appends a name to
 * the common or per-user application-data folder, and leaves the buffer as it was when the result
 * would not fit.
 */
#include "shell_folder.h"
#include "default_install_folder.h"

#include <string>

#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

TEST(GetShellFolderPath, KnownFoldersExistAndUnknownOnesFail) {
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_LOCAL_APPDATA}) {
        PathBuffer path;
        ASSERT_TRUE(GetShellFolderPath(csidl, path)) << csidl;
        DWORD attributes = GetFileAttributesW(path.c_str());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes) << csidl;
        // The stored size must equal the length up to the first terminator, so no trailing nulls
        // are counted.
        EXPECT_EQ(wcslen(path.c_str()), path.size());
    }
    PathBuffer path(L"stale");
    // 0x7FFF is used as a value that names no shell folder. The buffer starts as "stale" so the
    // test can see that the failed call clears it.
    EXPECT_FALSE(GetShellFolderPath(0x7FFF, path));
    EXPECT_TRUE(path.empty());
}

TEST(DefaultInstallFolder, AdministratorsInstallForEveryUser) {
    struct Case {
        bool forAllUsers;
        int csidl;
    } cases[] = {{true, CSIDL_COMMON_APPDATA}, {false, CSIDL_APPDATA}};
    for (const Case& c : cases) {
        PathBuffer base, folder;
        ASSERT_TRUE(GetShellFolderPath(c.csidl, base));
        ASSERT_TRUE(DefaultInstallFolder(c.forAllUsers, L"Tirvo浏览器", folder));
        EXPECT_EQ(std::wstring(base.c_str()) + L"\\Tirvo浏览器", folder.c_str()) << c.forAllUsers;
    }
    // A name that does not fit leaves the folder as it was.
    PathBuffer folder(L"kept");
    EXPECT_FALSE(DefaultInstallFolder(true, std::wstring(300, L'x').c_str(), folder));
    EXPECT_STREQ(L"kept", folder.c_str());
}
