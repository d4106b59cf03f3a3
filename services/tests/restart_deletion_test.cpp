#include "restart_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Operations = std::vector<std::wstring>;

const wchar_t kFolder[] = L"C:\\ProgramData\\Tirvo浏览器";

// Marks an earlier removal left in the install folder, beside marks that
// are not the folder's to take back.
const Operations kMarked = {
    L"\\??\\C:\\ProgramData\\Tirvo浏览器\\locales\\zh-CN.pak", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器.earlier\\files", L"",
    L"\\??\\c:\\programdata\\tirvo浏览器\\Tirvo_Browser.exe", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器\\setup.exe", L"!\\??\\C:\\Other\\setup.exe",
    L"C:\\ProgramData\\Tirvo浏览器\\locales", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器", L"",
    L"\\??\\C:\\ProgramData\\Tirvo", L"",
};
// What stays: the sibling folder with a longer name, the rename, and the
// folder's parent's neighbour.
const Operations kKept = {
    L"\\??\\C:\\ProgramData\\Tirvo浏览器.earlier\\files", L"",
    L"\\??\\C:\\ProgramData\\Tirvo浏览器\\setup.exe", L"!\\??\\C:\\Other\\setup.exe",
    L"\\??\\C:\\ProgramData\\Tirvo", L"",
};

TEST(WithoutRestartDeletionsIn, TakesBackOnlyTheFoldersDeletions) {
    struct Case {
        const char* what;
        const wchar_t* folder;
        const Operations& expected;
    } cases[] = {
        {"the folder", kFolder, kKept},
        {"with a trailing backslash", L"C:\\ProgramData\\Tirvo浏览器\\", kKept},
        {"other letter case", L"c:\\PROGRAMDATA\\TIRVO浏览器", kKept},
        {"a drive's root takes nothing", L"C:\\", kMarked},
        {"a relative folder takes nothing", L"ProgramData\\Tirvo浏览器", kMarked},
        {"no folder takes nothing", L"", kMarked},
        {"nor does a null one", nullptr, kMarked},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, WithoutRestartDeletionsIn(kMarked, c.folder)) << c.what;
}

// A mark and the folder are compared as the folders the system opens: the
// letter case of any script, steps and trailing dots spell the same folder.
TEST(WithoutRestartDeletionsIn, MarksInAnotherSpellingAreTheFolders) {
    const Operations marked = {
        L"\\??\\C:\\Ärger\\Tirvo浏览器\\Tirvo_Browser.exe", L"",
        L"\\??\\C:\\Ärger\\x\\..\\Tirvo浏览器.\\setup.exe", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器.earlier", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器\\..\\notes.txt", L"",
    };
    const Operations kept = {
        L"\\??\\C:\\Ärger\\Tirvo浏览器.earlier", L"",
        L"\\??\\C:\\Ärger\\Tirvo浏览器\\..\\notes.txt", L"",
    };
    for (const wchar_t* folder : {L"C:\\ärger\\Tirvo浏览器", L"c:\\ÄRGER\\TIRVO浏览器\\", L"C:\\Ärger\\.\\Tirvo浏览器 "})
        EXPECT_EQ(kept, WithoutRestartDeletionsIn(marked, folder));
}

TEST(WithoutRestartDeletionsIn, NothingMarkedStaysNothing) {
    EXPECT_TRUE(WithoutRestartDeletionsIn({}, kFolder).empty());
}

}  // namespace
