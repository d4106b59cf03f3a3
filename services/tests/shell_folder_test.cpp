#include "shell_folder.h"

#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

TEST(GetShellFolderPath, KnownFoldersExistAndUnknownOnesFail) {
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_LOCAL_APPDATA}) {
        PathBuffer path;
        ASSERT_TRUE(GetShellFolderPath(csidl, path)) << csidl;
        DWORD attributes = GetFileAttributesW(path.c_str());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes) << csidl;
        EXPECT_EQ(wcslen(path.c_str()), path.size());
    }
    PathBuffer path(L"stale");
    EXPECT_FALSE(GetShellFolderPath(0x7FFF, path));
    EXPECT_TRUE(path.empty());
}
